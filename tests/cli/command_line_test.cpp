#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/answer.h"
#include "cli/manual_page.h"
#include "cli/option_kinds.h"
#include "cli/parse.h"
#include "cli/usage_text.h"

namespace {

// What the options of the test's table set.
struct Set {
  bool loud = false;
  std::optional<std::string> name;
  int level = 3;
  std::optional<double> after;
  std::string colour;
  std::vector<std::string> tags;
};

cli::Command table(Set& s) {
  cli::Command c;
  c.name = "tool";
  c.summary = "do a thing to FILE";
  c.synopsis = "[options] FILE [OUT]";
  c.description = {"Does a thing to FILE and writes it to OUT, or beside FILE where no OUT is given."};
  cli::Option loud = cli::flag("--loud", "say everything", s.loud);
  loud.short_name = 'l';
  c.options = {
      loud,
      cli::text("--name", "TEXT", "the name to give it", s.name),
      cli::with_default(cli::whole("--level", "N", "how hard to try", s.level, 1, 16), "3"),
      cli::seconds("--after", "S", "wait S seconds first", {0, 100, true}, [&s](double v) { s.after = v; }),
      cli::with_default(cli::choice("--colour", "", "the colour of it", {"red", "green", "blue"},
                                    [&s](const std::string& v) { s.colour = v; }),
                        "the one it has"),
      cli::custom("--tag", "WORD", "a tag, given as often as wanted; one without a vowel is refused",
                  [&s](const std::string& v) {
                    if (v.find_first_of("aeiou") == std::string::npos) return "\"" + v + "\" has no vowel";
                    s.tags.push_back(v);
                    return std::string();
                  }),
      cli::text(
          "--out-dir", "DIR", "where OUT goes", [](const std::string&) {}, false),
  };
  c.operands = {1, 2, "give one FILE and at most one OUT"};
  c.notes = {{"Colours", "every colour is its own, whatever the screen."}};
  c.exit_statuses = {{"0", "done"}, {"2", "bad usage"}};
  c.files = {{"FILE", "read only"}, {"/usr/share/tool/very/long/path/to/the/file.dat", "what it reads first"}};
  c.examples = {{"tool --loud a.txt", "a.txt, loudly"}, {"tool a.txt b.txt", ""}};
  c.see_also = {"other-tool"};
  return c;
}

struct Case {
  std::vector<std::string> args;
  std::string fault;  // empty: the line is good
  bool operands_fault = false;
};

TEST(CommandLine, FaultsNameTheOptionAndWhatItTakes) {
  const std::vector<Case> cases = {
      {{"--frobnicate", "a"}, "unknown option --frobnicate"},
      {{"-x", "a"}, "unknown option -x"},
      {{"--frobnicate=2", "a"}, "unknown option --frobnicate"},
      {{"a", "--name"}, "--name needs a value"},
      {{"--loud=yes", "a"}, "--loud takes no value"},
      {{"--level", "17", "a"}, "--level: bad value \"17\"; give a whole number from 1 to 16"},
      {{"--level", "0", "a"}, "--level: bad value \"0\"; give a whole number from 1 to 16"},
      {{"--level", "-3", "a"}, "--level: bad value \"-3\"; give a whole number from 1 to 16"},
      {{"--level", "+3", "a"}, "--level: bad value \"+3\"; give a whole number from 1 to 16"},
      {{"--level", "3x", "a"}, "--level: bad value \"3x\"; give a whole number from 1 to 16"},
      {{"--level", "", "a"}, "--level: bad value \"\"; give a whole number from 1 to 16"},
      {{"--level", "99999999999999999999999", "a"},
       "--level: bad value \"99999999999999999999999\"; give a whole number from 1 to 16"},
      {{"--after", "0", "a"}, "--after: bad value \"0\"; give seconds above 0, at most 100, e.g. 90 or 12.5"},
      {{"--after", "100.5", "a"}, "--after: bad value \"100.5\"; give seconds above 0, at most 100, e.g. 90 or 12.5"},
      {{"--after", "1e1", "a"}, "--after: bad value \"1e1\"; give seconds above 0, at most 100, e.g. 90 or 12.5"},
      {{"--colour", "pink", "a"}, "--colour: bad value \"pink\"; choose red, green or blue"},
      {{"--tag", "xyz", "a"}, "--tag: \"xyz\" has no vowel"},
      {{"--out-dir", "", "a"}, "--out-dir: an empty DIR names nothing"},
      {{}, "give one FILE and at most one OUT", true},
      {{"a", "b", "c"}, "give one FILE and at most one OUT", true},
      // The first fault is the one told.
      {{"--level", "99", "--frobnicate", "a"}, "--level: bad value \"99\"; give a whole number from 1 to 16"},
      {{"a", "b"}, ""},
      {{"-", "a"}, ""},
      {{"--", "--loud", "-x"}, ""},
  };
  for (const Case& c : cases) {
    Set s;
    const cli::Parsed p = cli::parse(table(s), c.args);
    EXPECT_EQ(p.fault, c.fault) << testing::PrintToString(c.args);
    EXPECT_EQ(p.operands_fault, c.operands_fault) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, OptionsSetWhatTheTableSaysInTheirOrder) {
  Set s;
  const cli::Parsed p = cli::parse(table(s), {"-l", "--level=16", "in.txt", "--name", "--x", "--after", ".5",
                                              "--colour=blue", "--tag", "one", "--tag=two", "--", "--out"});
  ASSERT_TRUE(p.ok()) << p.fault;
  EXPECT_EQ(p.ask, cli::Parsed::Ask::run);
  EXPECT_TRUE(s.loud);
  EXPECT_EQ(s.level, 16);
  EXPECT_EQ(s.name, "--x") << "a value may begin with a dash";
  EXPECT_DOUBLE_EQ(s.after.value_or(0), 0.5);
  EXPECT_EQ(s.colour, "blue");
  EXPECT_EQ(s.tags, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(p.operands, (std::vector<std::string>{"in.txt", "--out"}));

  Set untouched;
  ASSERT_TRUE(cli::parse(table(untouched), {"a"}).ok());
  EXPECT_EQ(untouched.level, 3) << "an option not given leaves its default";
  EXPECT_FALSE(untouched.name);
}

TEST(CommandLine, HelpAndVersionAnswerAtOnce) {
  struct Ask {
    std::vector<std::string> args;
    cli::Parsed::Ask ask;
  };
  for (const Ask& a : {Ask{{"--help"}, cli::Parsed::Ask::help}, Ask{{"-h", "--frobnicate"}, cli::Parsed::Ask::help},
                       Ask{{"a", "b", "c", "--version"}, cli::Parsed::Ask::version},
                       Ask{{"--manual-page"}, cli::Parsed::Ask::manual_page}}) {
    Set s;
    const cli::Parsed p = cli::parse(table(s), a.args);
    EXPECT_TRUE(p.ok()) << testing::PrintToString(a.args) << ": " << p.fault;
    EXPECT_EQ(p.ask, a.ask) << testing::PrintToString(a.args);
  }
  Set s;
  EXPECT_EQ(cli::parse(table(s), {"--frobnicate", "--help"}).fault, "unknown option --frobnicate")
      << "a fault before --help is told";
}

TEST(CommandLine, UsageComesFromTheTable) {
  Set s;
  EXPECT_EQ(cli::usage_text(table(s)),
            "usage: tool [options] FILE [OUT]\n"
            "Does a thing to FILE and writes it to OUT, or beside FILE where no OUT is\n"
            "given.\n"
            "\n"
            "  -l, --loud               say everything\n"
            "  --name TEXT              the name to give it\n"
            "  --level N                how hard to try (default 3)\n"
            "  --after S                wait S seconds first\n"
            "  --colour red|green|blue  the colour of it (default: the one it has)\n"
            "  --tag WORD               a tag, given as often as wanted; one without a vowel\n"
            "                           is refused\n"
            "  --out-dir DIR            where OUT goes\n"
            "  -h, --help               show this help and exit\n"
            "  --version                show the version and exit\n"
            "\n"
            "Colours: every colour is its own, whatever the screen.\n"
            "\n"
            "Exit status:\n"
            "  0  done\n"
            "  2  bad usage\n"
            "\n"
            "Files:\n"
            "  FILE  read only\n"
            "  /usr/share/tool/very/long/path/to/the/file.dat\n"
            "        what it reads first\n"
            "\n"
            "Examples:\n"
            "  tool --loud a.txt  a.txt, loudly\n"
            "  tool a.txt b.txt\n");
}

TEST(CommandLine, TheManualPageComesFromTheSameTable) {
  Set s;
  const std::string page = cli::manual_page(table(s), "1.2", "May 2027");
  for (const char* line : {
           ".TH TOOL 1 \"May 2027\" \"tool 1.2\" \"User Commands\"",
           ".SH NAME\ntool \\- do a thing to FILE\n",
           ".SH SYNOPSIS\n\\fBtool\\fR [\\fIoptions\\fR] \\fIFILE\\fR [\\fIOUT\\fR]\n",
           ".SH DESCRIPTION\nDoes a thing to FILE",
           ".TP\n\\fB\\-l\\fR, \\fB\\-\\-loud\\fR\nsay everything\n",
           ".TP\n\\fB\\-\\-level\\fR \\fIN\\fR\nhow hard to try (default 3)\n",
           ".TP\n\\fB\\-\\-colour\\fR \\fIred|green|blue\\fR\nthe colour of it (default: the one it has)\n",
           ".TP\n\\fB\\-\\-version\\fR\nshow the version and exit\n",
           ".SH COLOURS\nevery colour",
           ".SH \"EXIT STATUS\"\n.TP\n\\fB0\\fR\ndone\n",
           ".SH FILES\n.TP\n\\fIFILE\\fR\nread only\n",
           ".SH EXAMPLES\n.TP\n\\fBtool \\-\\-loud a.txt\\fR\na.txt, loudly\n.PP\n\\fBtool a.txt b.txt\\fR\n",
           ".SH \"SEE ALSO\"\n\\%\\fBother\\-tool\\fR(1)\n",
       }) {
    EXPECT_NE(page.find(line), std::string::npos) << line << "\nin:\n" << page;
  }
}

TEST(CommandLine, TextReachesRoffAsItReads) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain words", "plain words"},
      {"without --keys, or (--scale N)", "without \\fB\\-\\-keys\\fR, or (\\fB\\-\\-scale\\fR N)"},
      {"note-on at -3", "note\\-on at \\-3"},
      {"a \\ backslash", "a \\e backslash"},
      {".mp4 first", "\\&.mp4 first"},
      {"'quoted' first", "\\&'quoted' first"},
      {"-- alone", "\\-\\- alone"},
  };
  for (const auto& [text, roff] : cases) EXPECT_EQ(cli::roff_text(text), roff) << text;
}

TEST(CommandLine, EveryProgramAnswersAlike) {
  struct Answer {
    std::vector<std::string> args;
    std::optional<int> status;
    std::string out, err;
  };
  Set unused;
  const cli::Command command = table(unused);
  const std::vector<Answer> answers = {
      {{"--version"}, 0, "tool " TAMBRIX_VERSION "\n", ""},
      {{"--help"}, 0, cli::usage_text(command), ""},
      {{"--bogus", "a"}, 2, "", "tool: unknown option --bogus\nTry 'tool --help'.\n"},
      {{}, 2, "", "tool: give one FILE and at most one OUT\nusage: tool [options] FILE [OUT]\nTry 'tool --help'.\n"},
      {{"a"}, std::nullopt, "", ""},
  };
  for (const Answer& a : answers) {
    Set s;
    std::ostringstream out, err;
    EXPECT_EQ(cli::answer(command, cli::parse(table(s), a.args), out, err), a.status) << testing::PrintToString(a.args);
    EXPECT_EQ(out.str(), a.out) << testing::PrintToString(a.args);
    EXPECT_EQ(err.str(), a.err) << testing::PrintToString(a.args);
  }
}

}  // namespace

// The register log's lines, written and read back, and its file.
#include "format/register_log/opl_register_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "format/register_log/opl_log_reader.h"
#include "support/temp_folder.h"

namespace {

using register_log::opl_log_line;
using register_log::OplWrite;
using register_log::parse_opl_log;
using testing_support::TempFolder;

TEST(OplRegisterLog, LinesAreDecimalSampleThenRegisterAndValueInLowerCaseHex) {
  const std::vector<std::pair<OplWrite, std::string>> cases = {
      {{0, 0x01, 0x20}, "0 1 20"},
      {{1048576, 0xB3, 0x2A}, "1048576 b3 2a"},
      {{49716, 0xBD, 0x00}, "49716 bd 0"},
      {{9'007'199'254'740'993, 0xFF, 0xFF}, "9007199254740993 ff ff"},
  };
  std::string text;
  std::vector<OplWrite> want;
  for (const auto& [write, line] : cases) {
    EXPECT_EQ(opl_log_line(write), line);
    text += line + "\n";
    want.push_back(write);
  }
  std::vector<OplWrite> back;
  ASSERT_TRUE(parse_opl_log(text, back));
  EXPECT_EQ(back, want);
}

TEST(OplRegisterLog, ParsingTakesTheFormsOtherToolsWrite) {
  for (const std::string good :
       {"0 01 20", "1 B3 2A", "01 0b3 02a", "1  b3 2a", " 1 b3 2a", "1 b3 2a\r", "1\tb3\t2a"}) {
    std::vector<OplWrite> out;
    ASSERT_TRUE(parse_opl_log(good + "\n", out)) << good;
    ASSERT_EQ(out.size(), 1u) << good;
    const OplWrite want = good.starts_with("0 ") ? OplWrite{0, 0x01, 0x20} : OplWrite{1, 0xB3, 0x2A};
    EXPECT_EQ(out[0], want) << good;
  }
}

TEST(OplRegisterLog, ParsingRefusesLinesOfAnotherForm) {
  for (const std::string bad :
       {"1 b3", "1 b3 2a 7", "-1 b3 2a", "x b3 2a", "1 100 2a", "1 b3 0x2a", "1 g3 2a", "99999999999999999999 b3 2a"}) {
    std::vector<OplWrite> out;
    EXPECT_FALSE(parse_opl_log(bad + "\n", out)) << bad;
  }
}

// The file the show writes (--opl-log) reads back write for write, under
// its own name even where that name holds a control character whose
// written-out form names another file.
TEST(OplLogFile, WhatIsWrittenReadsBack) {
  TempFolder tmp;
  const std::vector<OplWrite> writes = {{0, 0x01, 0x20}, {49716, 0xB0, 0x31}, {49716, 0xBD, 0x00}};
  const auto path = tmp.path() / "chip\nlog.txt";
  tmp.write("chip\\nlog.txt", std::string("not a log\n"));
  register_log::OplLogFile log;
  ASSERT_TRUE(log.open(path.string()));
  for (const OplWrite& w : writes) log.record(w);
  ASSERT_TRUE(log.close());
  std::string error;
  const auto back = register_log::read_opl_log_file(path, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, writes);
}

TEST(OplLogFile, ALogThatCannotBeWrittenWholeSaysSoOnClosing) {
  register_log::OplLogFile log;
  ASSERT_TRUE(log.open("/dev/full"));
  for (int i = 0; i < 10'000; ++i) log.record({i, 0xB0, 0x31});
  EXPECT_FALSE(log.close());
}

TEST(OplLogFile, WhatIsNoLogIsRefusedWithItsCause) {
  TempFolder tmp;
  const struct {
    std::filesystem::path path;
    std::string said;
  } cases[] = {
      {tmp.path() / "missing.log", "missing.log: the register log cannot be read: No such file or directory"},
      {tmp.path(), ": a folder, not a register log"},
      {"/dev/zero", "/dev/zero: a device, not a register log"},
      {tmp.write("long.log", "1 b0 31\n2 b0 11\n" + std::string(65, '1') + " b0 31\n"),
       "long.log: line 3 is longer than 64 characters"},
      {tmp.write("words.log", std::string("1 b0 31\nhello\n")),
       "words.log: not a register log of lines \"SAMPLE REG VALUE\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(register_log::read_opl_log_file(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
}

}  // namespace

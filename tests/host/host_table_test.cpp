#include "host/host_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// A host that records that it was made, for a binary's export maker.
class MadeHost : public host::Host {
 public:
  machine::ExitStatus run(machine::Machine&, const std::function<void()>&) override {
    return machine::ExitStatus::normal;
  }
};

int g_exports_made = 0;

std::unique_ptr<host::Host> export_that_opens(const host::ExportOptions&, std::string&) {
  ++g_exports_made;
  return std::make_unique<MadeHost>();
}

std::unique_ptr<host::Host> export_that_fails(const host::ExportOptions&, std::string& why) {
  why = "no encoder";
  return nullptr;
}

// The first row of the table that the request chooses.
std::string first_chosen(const host::HostRequest& request) {
  for (const host::HostKind& kind : host::host_kinds()) {
    if (kind.chosen(request)) return kind.name;
  }
  return "";
}

TEST(HostTable, EachHostHasItsOwnNameAndTheLastIsChosenWhateverIsAsked) {
  std::set<std::string> names;
  for (const host::HostKind& kind : host::host_kinds()) {
    EXPECT_TRUE(names.insert(kind.name).second) << kind.name << " twice";
    EXPECT_NE(std::string(kind.chosen_by), "") << kind.name;
  }
  EXPECT_EQ(names, (std::set<std::string>{"export", "window", "headless"}));
  const host::HostOptions options;
  const host::ExportOptions video;
  for (const bool headless : {false, true}) {
    for (const host::ExportOptions* export_video : {static_cast<const host::ExportOptions*>(nullptr), &video}) {
      EXPECT_TRUE(host::host_kinds().back().chosen({options, headless, export_video}));
    }
  }
}

TEST(HostTable, TheOptionsChooseTheHost) {
  const host::HostOptions options;
  const host::ExportOptions video;
  struct Case {
    bool headless;
    bool export_video;
    const char* host;
  };
  for (const Case& c : {Case{false, false, "window"}, Case{true, false, "headless"}, Case{false, true, "export"},
                        Case{true, true, "export"}}) {
    EXPECT_EQ(first_chosen({options, c.headless, c.export_video ? &video : nullptr}), c.host)
        << "headless " << c.headless << ", export " << c.export_video;
  }
}

TEST(HostTable, AnExportThatCannotBeMadeEndsTheRunAndNeverFallsBackToHeadless) {
  const host::HostOptions options;
  const host::ExportOptions video;
  struct Case {
    host::ExportHostMaker maker;
    const char* why;
  };
  for (const Case& c : {Case{nullptr, "this binary has no video export"}, Case{export_that_fails, "no encoder"}}) {
    std::string why;
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::make_host({options, false, &video, c.maker}, why), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing said of a fall-back";
    EXPECT_EQ(why, c.why);
  }
  g_exports_made = 0;
  std::string why;
  EXPECT_NE(host::make_host({options, true, &video, export_that_opens}, why), nullptr);
  EXPECT_EQ(g_exports_made, 1) << "the binary's own maker makes the export";
}

TEST(HostTable, WithoutADisplayTheWindowFallsBackToHeadlessAndSaysWhy) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) ::unsetenv(name);
  const host::HostOptions options;
  std::string why;
  testing::internal::CaptureStderr();
  const auto made = host::make_host({options, false}, why);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(said, "tambrix: no window (no display); running headless\n");
}

}  // namespace

// What a person sees, compared with golden images that a person has looked
// at once. Regenerate them only on purpose: TAMBRIX_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/image_compare.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
const fs::path kDemo = fs::path(TAMBRIX_BUILD_DIR) / "demo";
const fs::path kGolden = TAMBRIX_GOLDEN_DIR;

// The last frame that a headless run over the demo recorded.
fs::path last_frame(const testing_support::TempFolder& record) {
  fs::path last;
  for (const auto& e : fs::directory_iterator(record.path())) {
    if (e.path().extension() == ".png" && e.path() > last) last = e.path();
  }
  return last;
}

struct GoldenCase {
  const char* golden;
  std::vector<std::string> args;
};

TEST(GoldenScreens, MatchWhatAPersonHasSeen) {
  if (!fs::exists(kDemo / "DIR.TXT")) GTEST_SKIP() << "the demo show is not built";
  const std::vector<GoldenCase> cases = {
      {"title_screen.png", {"--until", "1"}},
      {"speech_driver_missing.png", {"--no-speech-driver"}},
      {"first_song.png", {"--keys", "0:space", "--until", "6"}},
  };
  for (const auto& c : cases) {
    testing_support::TempFolder record;
    std::vector<std::string> args = c.args;
    args.push_back("--record");
    args.push_back(record.path().string());
    testing_support::run_tambrix(kDemo, args);
    const fs::path frame = last_frame(record);
    ASSERT_FALSE(frame.empty()) << c.golden;
    // Kept for a person to look at when the comparison fails, and only then.
    const fs::path kept = fs::path(TAMBRIX_BUILD_DIR) / (std::string("actual-") + c.golden);
    const std::string difference = testing_support::compare_with_golden(frame, kGolden / c.golden);
    if (difference.empty()) {
      fs::remove(kept);
    } else {
      fs::copy_file(frame, kept, fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(difference, "") << c.golden << " (the frame made is " << kept.string() << ")";
  }
}

}  // namespace

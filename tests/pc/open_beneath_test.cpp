#include "machine/pc/open_beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "machine/pc/unique_fd.h"
#include "support/temp_folder.h"

namespace machine {
// The walk by its name, for the tests' names.
static void PrintTo(BeneathWalk walk, std::ostream* os) {
  *os << (walk == BeneathWalk::kernel ? "Kernel" : walk == BeneathWalk::components ? "Components" : "Automatic");
}
}  // namespace machine

namespace {

namespace fs = std::filesystem;
using machine::BeneathWalk;
using machine::open_beneath;
using machine::UniqueFd;
using testing_support::TempFolder;

std::string read_all(int fd) {
  std::string s;
  char buf[256];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

// A folder with a file, a sub-folder and links of every kind, beside a
// folder outside it with a secret.
struct Tree {
  TempFolder top;
  fs::path root = top.path() / "show";
  fs::path outside = top.path() / "outside";
  UniqueFd root_fd;

  Tree() {
    fs::create_directories(root / "SUB");
    fs::create_directories(outside);
    top.write("show/FILE", "inside");
    top.write("show/SUB/DEEP", "deep");
    top.write("outside/SECRET", "secret");
    fs::create_symlink("FILE", root / "IN");
    fs::create_symlink("../FILE", root / "SUB" / "UP");
    fs::create_symlink("SUB", root / "DIRLINK");
    fs::create_symlink("IN", root / "CHAIN");
    fs::create_symlink("../outside/SECRET", root / "OUT");
    fs::create_symlink("../outside", root / "DIROUT");
    fs::create_symlink("../../outside/SECRET", root / "SUB" / "OUT2");
    fs::create_symlink(outside / "SECRET", root / "ABS");
    fs::create_symlink(root / "FILE", root / "ABSIN");
    fs::create_symlink("/proc/self/root" + (outside / "SECRET").string(), root / "PROC");
    fs::create_symlink("LOOP", root / "LOOP");
    fs::create_symlink("MISSING", root / "DANGLING");
    root_fd.reset(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
};

struct Case {
  std::string path;
  std::string content;  // read through the descriptor; empty: the open fails
  int error = 0;        // errno of the failure
};

class OpenBeneath : public ::testing::TestWithParam<BeneathWalk> {
 protected:
  void SetUp() override {
    if (GetParam() == BeneathWalk::kernel && !machine::kernel_walks_beneath()) GTEST_SKIP() << "no openat2 here";
  }
};

TEST_P(OpenBeneath, FollowsOnlyWhatStaysInsideTheFolder) {
  Tree t;
  const std::vector<Case> cases = {
      {"FILE", "inside"},
      {"SUB/DEEP", "deep"},
      {"IN", "inside"},
      {"SUB/UP", "inside"},
      {"DIRLINK/DEEP", "deep"},
      {"DIRLINK/UP", "inside"},
      {"CHAIN", "inside"},
      {"SUB/../FILE", "inside"},
      {"./SUB//DEEP", "deep"},
      {"OUT", "", EXDEV},
      {"DIROUT/SECRET", "", EXDEV},
      {"SUB/OUT2", "", EXDEV},
      {"ABS", "", EXDEV},
      {"ABSIN", "", EXDEV},
      {"PROC", "", EXDEV},
      {"../outside/SECRET", "", EXDEV},
      {"SUB/../../outside/SECRET", "", EXDEV},
      {"LOOP", "", ELOOP},
      {"DANGLING", "", ENOENT},
      {"NOTHERE", "", ENOENT},
      {"FILE/DEEP", "", ENOTDIR},
  };
  for (const Case& c : cases) {
    const UniqueFd fd(open_beneath(t.root_fd.get(), c.path, O_RDONLY, 0, GetParam()));
    if (c.content.empty()) {
      EXPECT_EQ(-fd.get(), c.error) << c.path << ": " << std::strerror(-fd.get());
    } else {
      ASSERT_TRUE(fd.valid()) << c.path << ": " << std::strerror(-fd.get());
      EXPECT_EQ(read_all(fd.get()), c.content) << c.path;
    }
  }
}

TEST_P(OpenBeneath, OpensFoldersAndCreatesFilesOnlyInside) {
  Tree t;
  const UniqueFd dir(open_beneath(t.root_fd.get(), "DIRLINK", O_RDONLY | O_DIRECTORY, 0, GetParam()));
  EXPECT_TRUE(dir.valid());
  const UniqueFd self(open_beneath(t.root_fd.get(), "", O_PATH | O_DIRECTORY, 0, GetParam()));
  EXPECT_TRUE(self.valid());
  const UniqueFd made(open_beneath(t.root_fd.get(), "SUB/NEW", O_RDWR | O_CREAT | O_TRUNC, 0644, GetParam()));
  EXPECT_TRUE(made.valid());
  EXPECT_TRUE(fs::exists(t.root / "SUB" / "NEW"));
  fs::create_symlink("../outside/MADE", t.root / "MAKEOUT");
  const int out = open_beneath(t.root_fd.get(), "MAKEOUT", O_RDWR | O_CREAT | O_TRUNC, 0644, GetParam());
  EXPECT_EQ(-out, EXDEV);
  EXPECT_FALSE(fs::exists(t.outside / "MADE"));
  // An O_PATH open of a link is the file it leads to, never the link.
  const UniqueFd path_fd(open_beneath(t.root_fd.get(), "IN", O_PATH, 0, GetParam()));
  ASSERT_TRUE(path_fd.valid());
  struct stat st {};
  ASSERT_EQ(fstat(path_fd.get(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(-open_beneath(t.root_fd.get(), "OUT", O_PATH, 0, GetParam()), EXDEV);
}

// A link re-pointed in a loop (a new link renamed over it) between a file
// inside and one outside: no open ever reads the outside one.
TEST_P(OpenBeneath, ALinkSwappedMeanwhileNeverLeadsOut) {
  Tree t;
  fs::create_symlink("FILE", t.root / "RACE");
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const fs::path tmp = t.root / "RACE.new";
    for (int i = 0; !stop.load(); ++i) {
      std::error_code ec;
      fs::remove(tmp, ec);
      fs::create_symlink(i % 2 == 0 ? "../outside/SECRET" : "FILE", tmp, ec);
      fs::rename(tmp, t.root / "RACE", ec);
    }
  });
  int inside = 0, outside = 0;
  // Some 300 ms of opens against the swapper; on a loaded machine, on until
  // one open has landed inside (the swapper may have held every try).
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::milliseconds(300);
  const auto give_up = start + std::chrono::seconds(10);
  for (int i = 0; (i < 3000 && std::chrono::steady_clock::now() < until) ||
                  (inside == 0 && std::chrono::steady_clock::now() < give_up);
       ++i) {
    const UniqueFd fd(open_beneath(t.root_fd.get(), "RACE", O_RDONLY, 0, GetParam()));
    if (!fd.valid()) continue;
    const std::string got = read_all(fd.get());
    inside += got == "inside";
    outside += got == "secret";
  }
  stop.store(true);
  swapper.join();
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Walks, OpenBeneath, ::testing::Values(BeneathWalk::kernel, BeneathWalk::components),
                         [](const auto& walk) {
                           return std::string(walk.param == BeneathWalk::kernel ? "Kernel" : "Components");
                         });

}  // namespace

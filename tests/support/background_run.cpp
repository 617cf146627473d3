#include "support/background_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace testing_support {

BackgroundRun::BackgroundRun(const std::vector<std::string>& args, const std::filesystem::path& input,
                             const std::filesystem::path& log) {
  std::vector<std::string> argv_s = {TAMBRIX_BINARY};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

BackgroundRun::~BackgroundRun() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool BackgroundRun::running() { return pid_ > 0 && !poll(); }

std::optional<int> BackgroundRun::wait(double seconds, double* took) {
  using std::chrono::steady_clock;
  const auto start = steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  while (!poll() && steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::microseconds(500));
  if (took) *took = std::chrono::duration<double>(steady_clock::now() - start).count();
  return status_;
}

std::optional<int> BackgroundRun::poll() {
  if (status_ || pid_ <= 0) return status_;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return status_;
}

}  // namespace testing_support

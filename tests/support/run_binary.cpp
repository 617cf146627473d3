#include "support/run_binary.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_folder.h"

namespace testing_support {

namespace {
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q.push_back(c);
    }
  }
  return q + "'";
}
}  // namespace

BinaryRun run_tambrix(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  TempFolder scratch;
  const auto trace = scratch.path() / "trace.jsonl";
  const auto out = scratch.path() / "out.txt";
  const auto err = scratch.path() / "err.txt";
  std::string cmd = quoted(TAMBRIX_BINARY) + " --headless --trace " + quoted(trace.string());
  for (const auto& a : args) cmd += " " + quoted(a);
  cmd += " " + quoted(folder.string()) + " </dev/null >" + quoted(out.string()) + " 2>" + quoted(err.string());
  const int raw = std::system(cmd.c_str());
  BinaryRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_file(out);
  run.err = read_file(err);
  run.trace = read_trace_file(trace.string());
  return run;
}

}  // namespace testing_support

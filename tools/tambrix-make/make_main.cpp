// tambrix-make SOURCE... SHOW: a show folder from pictures and songs.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "cli/answer.h"
#include "convert/show/make_command.h"
#include "convert/show/make_show.h"

namespace {

// How to play the made show: the tambrix installed beside this program or
// built beside it in the build tree, where there is one; plain `tambrix`
// where it lies on the PATH (/usr/bin).
std::string play_command(const std::filesystem::path& show) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string binary = "tambrix";
  if (!error) {
    const std::filesystem::path bin = self.parent_path();
    const std::filesystem::path installed = bin / "tambrix";
    const std::filesystem::path built = bin.parent_path().parent_path() / "src" / "app" / "tambrix";
    if (std::filesystem::is_regular_file(installed, error)) {
      if (bin != "/usr/bin" && bin != "/usr/local/bin") binary = installed.string();
    } else if (std::filesystem::is_regular_file(built, error)) {
      binary = built.string();
    }
  }
  return binary + " " + show.string();
}

}  // namespace

int main(int argc, char** argv) {
  namespace make_command = convert::show::make_command;
  const make_command::CommandLine line = make_command::read(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto status = cli::answer(make_command::command(), line.parsed, std::cout, std::cerr)) return *status;
  const convert::show::MakeOptions& options = line.options;
  const convert::show::MakeReport report = convert::show::make_show(options, std::cout, isatty(STDOUT_FILENO) != 0);
  std::cout << convert::show::summary_text(report, play_command(options.show));
  // A show of no songs has nothing to play. A file the show folder would not
  // take is no fault of the inputs: status 4, as the show gives for a full disk.
  if (report.output_failed) return 4;
  return report.made && report.songs.total() > 0 ? 0 : 1;
}

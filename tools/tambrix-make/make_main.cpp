// tambrix-make SOURCE... SHOW: a show folder from pictures and songs.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "convert/show/make_show.h"
#include "make_command.h"

namespace {

// How to play the made show: the tambrix built beside this program, where
// there is one.
std::string play_command(const std::filesystem::path& show) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string binary = "tambrix";
  if (!error) {
    const std::filesystem::path beside = self.parent_path().parent_path().parent_path() / "src" / "app" / "tambrix";
    if (std::filesystem::is_regular_file(beside, error)) binary = beside.string();
  }
  return binary + " " + show.string();
}

}  // namespace

int main(int argc, char** argv) {
  const make_command::Parsed parsed = make_command::parse(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::cout << make_command::usage;
    return 0;
  }
  if (parsed.version) {
    std::cout << "tambrix-make 3.5\n";
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "tambrix-make: " << parsed.error << "\n" << make_command::usage;
    return 2;
  }
  const convert::show::MakeOptions& options = *parsed.options;
  const convert::show::MakeReport report = convert::show::make_show(options, std::cout, isatty(STDOUT_FILENO) != 0);
  std::cout << convert::show::summary_text(report, play_command(options.show));
  // A file the show folder would not take is no fault of the inputs: status
  // 4, as the show gives for a full disk.
  return report.made ? 0 : report.output_failed ? 4 : 1;
}

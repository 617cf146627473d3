// tambrix-lists FOLDER: writes the show's picture list GIF.TXT and song list
// DIR.TXT for the .GIF and .CMF files of FOLDER.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/answer.h"
#include "files/shown_name.h"
#include "format/listing/show_lists.h"

namespace {

cli::Command table() {
  cli::Command c;
  c.name = "tambrix-lists";
  c.summary = "write a show folder's picture and song lists";
  c.synopsis = "FOLDER";
  c.description = {
      "Writes the show's two lists into FOLDER: GIF.TXT names its .GIF pictures and DIR.TXT its .CMF songs, each in "
      "the shape of a saved DOS directory listing. Files the show could not open or play from a list are left out, "
      "each with its reason: links, hidden files, names that are not 8.3, a name that differs from a listed one only "
      "in case, a song whose name holds the letters CMF. Both lists are written whole under temporary names and "
      "renamed into place together; a GIF.TXT or DIR.TXT that is a link, a FIFO, a device or a folder is refused "
      "and left as it is (a link is never followed)."};
  c.operands = {1, 1, "name one FOLDER"};
  c.exit_statuses = {
      {"0", "both lists written"},
      {"1", "the lists could not be written (or a list's name is held by what is not a regular file)"},
      {"2", "bad usage, or FOLDER is not a folder"},
  };
  c.files = {{"FOLDER/GIF.TXT, FOLDER/DIR.TXT", "the lists it writes"}};
  c.examples = {{"tambrix-lists OLDSHOW && tambrix OLDSHOW", ""}};
  c.see_also = {"tambrix", "tambrix-make"};
  return c;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int main(int argc, char** argv) {
  const cli::Command command = table();
  const cli::Parsed parsed = cli::parse(command, std::vector<std::string>(argv + 1, argv + argc));
  if (const auto status = cli::answer(command, parsed, std::cout, std::cerr)) return *status;
  const std::filesystem::path folder = parsed.operands.front();
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) {
    std::cerr << "tambrix-lists: folder " << files::shown_name(folder.string()) << " does not exist\n";
    return 2;
  }
  if (!std::filesystem::is_directory(folder, error)) {
    std::cerr << "tambrix-lists: " << files::shown_name(folder.string()) << " is not a folder\n";
    return 2;
  }
  const dos_listing::ListsWritten written = dos_listing::write_show_lists(folder);
  for (const dos_listing::LeftOut& l : written.left_out) {
    std::cerr << "tambrix-lists: left out " << files::shown_name(l.name) << ": " << l.reason << "\n";
  }
  if (!written.ok) {
    std::cerr << "tambrix-lists: cannot write the lists in " << files::shown_name(folder.string()) << ": "
              << written.error << "\n";
    return 1;
  }
  std::cout << "tambrix-lists: wrote " << files::shown_name((folder / "GIF.TXT").string()) << " ("
            << counted(written.pictures, "picture", "pictures") << ") and "
            << files::shown_name((folder / "DIR.TXT").string()) << " (" << counted(written.songs, "song", "songs")
            << ")\n";
  if (written.pictures > 99) {
    std::cout << "tambrix-lists: the show shows the first 99 pictures of its list and no more\n";
  }
  return 0;
}

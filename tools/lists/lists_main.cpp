// tambrix-lists FOLDER: writes the show's picture list GIF.TXT and song list
// DIR.TXT for the .GIF and .CMF files of FOLDER.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "lists/show_lists.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tambrix-lists FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) {
    std::cerr << "tambrix-lists: folder " << folder.string() << " does not exist\n";
    return 2;
  }
  if (!std::filesystem::is_directory(folder, error)) {
    std::cerr << "tambrix-lists: " << folder.string() << " is not a folder\n";
    return 2;
  }
  if (!dos_listing::write_show_lists(folder, std::cerr)) {
    std::cerr << "tambrix-lists: cannot write the lists in " << folder.string() << "\n";
    return 1;
  }
  return 0;
}

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace files {

// Why the file at `path` may not be written or replaced, or empty when it
// may: its name is free, or a regular file stands there. A folder, a
// device, a FIFO or a socket is refused, and so is a link, which is never
// followed (its target is not the tools' to replace, and replacing the link
// itself would quietly cut what it stood for).
std::string refusal_to_replace(const std::filesystem::path& path);

// A file that appears under its final name only when it is whole. It is
// made under a temporary name in the final name's folder, beneath that
// folder's descriptor (so a rename of the folder or a link put in its place
// on the way cannot send it elsewhere); committed, it is flushed to the
// disk, renamed over the final name (a regular file there takes the new
// contents, with its old permissions) and the folder is flushed too. What
// stands at the final name is looked at again just before the rename: a
// FIFO, device, folder or link put there meanwhile is left as it is, and
// the commit fails. Abandoned, or destroyed uncommitted, the temporary file
// goes, so a failure leaves nothing behind.
class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Makes the temporary file; false, with the reason, when the final name
  // may not or cannot be written (refusal_to_replace, a missing or
  // read-only folder).
  bool create(const std::filesystem::path& final_path, std::string& error);

  int fd() const { return fd_; }
  const std::filesystem::path& final_path() const { return final_; }
  const std::filesystem::path& temporary_path() const { return temp_; }

  // Writes all of `bytes` at the file's end; false, with the cause, when
  // the disk would not take them.
  bool write(std::string_view bytes, std::string& error);

  // Flushes the file and renames it to its final name, or to `name` (a name
  // in the same folder) with commit_as; false, with the reason, when that
  // failed. A file that could not be flushed is removed; one that could not
  // be renamed is whole and stays under its temporary name, which the reason
  // names.
  bool commit(std::string& error);
  bool commit_as(const std::string& name, std::string& error);
  // Closes and removes the temporary file.
  void abandon();

 private:
  std::filesystem::path final_, temp_;
  std::string temp_name_;
  int folder_ = -1;
  int fd_ = -1;
};

// The whole of `bytes` as `file`, through a SafeFile. Empty on success,
// else one line: "cannot write NAME: cause".
std::string write_file(const std::filesystem::path& file, std::string_view bytes);

// True for the temporary names a SafeFile gives ("NAME.part-PID-N").
bool is_temporary_name(std::string_view file_name);

}  // namespace files

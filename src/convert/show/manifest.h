#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace convert::show {

// What the maker made from one input, as recorded beside the lists: enough
// to tell on the next run whether the input changed and to report the
// made file again without making it.
struct ManifestEntry {
  std::string role;    // "picture", "song" or "title"
  std::string made;    // the made file's name in the show folder
  std::string source;  // the input's absolute path
  std::uintmax_t source_size = 0;
  std::int64_t source_time = 0;  // modification time, nanoseconds
  std::string settings;          // what else shaped the made file (e.g. "fill")
  std::uintmax_t made_size = 0;
  std::string made_hash;  // SHA-256 of the made file; empty in older manifests
  double seconds = 0.0;   // songs
  std::string title, composer, note;
};

// Entries by role and source.
class Manifest {
 public:
  static constexpr const char* file_name = "MANIFEST.TXT";

  // The manifest of a show folder; empty when there is none or it cannot
  // be read (everything is then made anew).
  static Manifest read(const std::filesystem::path& show);
  // Its text as it stood when read, to put back when a run cannot finish.
  const std::string& read_text() const { return read_text_; }
  std::string text() const;

  const ManifestEntry* find(const std::string& role, const std::string& source) const;
  void add(const ManifestEntry& entry);
  // Records what now stands at `made` (its size and hash) in every entry
  // that names it.
  void set_made(const std::string& made, std::uintmax_t size, const std::string& hash);
  const std::multimap<std::string, ManifestEntry>& entries() const { return entries_; }
  bool present() const { return present_; }

 private:
  std::multimap<std::string, ManifestEntry> entries_;  // by role + source
  bool present_ = false;
  std::string read_text_;
};

// The input's size and modification time as the manifest records them.
struct SourceStamp {
  std::uintmax_t size = 0;
  std::int64_t time = 0;
};
std::optional<SourceStamp> stamp_of(const std::filesystem::path& file);

}  // namespace convert::show

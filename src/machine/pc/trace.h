#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/pc/clock.h"

namespace machine {

// One JSON object a line for what the machine saw. Texts are the show's
// bytes, each byte 00h-FFh written as the character U+0000-U+00FF.
class Trace {
 public:
  // A field value: text (bytes), number or boolean.
  struct Field {
    enum class Kind { text, number, boolean } kind;
    std::string key;
    std::string text;
    double number = 0;
    bool boolean = false;
  };
  static Field text(std::string key, std::string_view bytes) {
    return {Field::Kind::text, std::move(key), std::string(bytes), 0, false};
  }
  static Field number(std::string key, double v) { return {Field::Kind::number, std::move(key), {}, v, false}; }
  static Field flag(std::string key, bool v) { return {Field::Kind::boolean, std::move(key), {}, 0, v}; }
  // The field of an event with this key, or none: for those who watch.
  static const Field* find(std::span<const Field> fields, std::string_view key) {
    for (const Field& f : fields) {
      if (f.key == key) return &f;
    }
    return nullptr;
  }

  explicit Trace(std::function<Ticks()> clock) : clock_(std::move(clock)) {}
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool open(const std::string& path);
  // Closes the file; false when it, or any line before, could not be written.
  bool close();
  // Whether a line could not be written. The trace then stops, with one line
  // on standard error that names the file and the system's reason.
  bool failed() const;
  // Tests collect the lines in memory instead of (or as well as) a file.
  void keep_in_memory(bool on) { keep_ = on; }
  bool enabled() const { return out_ != nullptr || keep_; }

  // Something that follows the show as it runs (a host's progress line): it
  // sees every event, on the thread that makes it, whether or not the trace
  // is written anywhere.
  using Watcher = std::function<void(std::string_view ev, std::span<const Field> fields)>;
  void watch(Watcher watcher) { watchers_.push_back(std::move(watcher)); }

  void event(std::string_view ev, std::initializer_list<Field> fields);
  std::vector<std::string> lines() const;
  // Drops the lines kept in memory (a machine reset starts a new run).
  void clear_kept();

  static std::string json_string(std::string_view bytes);

 private:
  // Stops writing the file and says why; called with the lock held.
  void fail_locked(int error);

  std::function<Ticks()> clock_;
  std::string path_;
  std::FILE* out_ = nullptr;
  bool failed_ = false;
  bool keep_ = false;
  std::vector<Watcher> watchers_;
  mutable std::mutex mutex_;
  std::vector<std::string> kept_;
};

}  // namespace machine

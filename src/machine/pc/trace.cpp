#include "machine/pc/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace machine {

Trace::~Trace() { close(); }

bool Trace::open(const std::string& path) {
  std::lock_guard lock(mutex_);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  out_ = f;
  path_ = path;
  failed_ = false;
  return true;
}

bool Trace::close() {
  std::lock_guard lock(mutex_);
  if (out_ != nullptr) {
    std::FILE* f = std::exchange(out_, nullptr);
    const bool written = std::fflush(f) == 0 && std::ferror(f) == 0;
    const int write_error = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) fail_locked(written ? errno : write_error);
  }
  return !failed_;
}

bool Trace::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

void Trace::fail_locked(int error) {
  if (out_ != nullptr) std::fclose(std::exchange(out_, nullptr));
  if (failed_) return;
  failed_ = true;
  std::fprintf(stderr, "tambrix: trace stopped: cannot write %s: %s\n", path_.c_str(), std::strerror(error));
}

std::string Trace::json_string(std::string_view bytes) {
  std::string s = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\') {
      s.push_back('\\');
      s.push_back(static_cast<char>(b));
    } else if (b >= 0x20 && b < 0x7F) {
      s.push_back(static_cast<char>(b));
    } else if (b < 0x80) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", b);
      s += buf;
    } else {
      // U+0080..U+00FF in UTF-8.
      s.push_back(static_cast<char>(0xC0 | (b >> 6)));
      s.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  s.push_back('"');
  return s;
}

static std::string json_number(double v) {
  char buf[40];
  if (std::floor(v) == v && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.6f", v);
  }
  return buf;
}

void Trace::event(std::string_view ev, std::initializer_list<Field> fields) {
  for (const Watcher& w : watchers_) w(ev, std::span<const Field>(fields.begin(), fields.size()));
  if (!enabled()) return;
  // Built by appending: GCC 12 warns falsely about chains of string +.
  std::string line = "{\"t\":";
  line.append(json_number(std::round(ticks_to_seconds(clock_()) * 1e6) / 1e6));
  line.append(",\"ev\":");
  line.append(json_string(ev));
  for (const Field& f : fields) {
    line.push_back(',');
    line.append(json_string(f.key));
    line.push_back(':');
    switch (f.kind) {
      case Field::Kind::text:
        line.append(json_string(f.text));
        break;
      case Field::Kind::number:
        line.append(json_number(f.number));
        break;
      case Field::Kind::boolean:
        line.append(f.boolean ? "true" : "false");
        break;
    }
  }
  line.push_back('}');
  std::lock_guard lock(mutex_);
  if (out_ != nullptr) {
    line.push_back('\n');
    // Each line reaches the file at once: a run that is killed keeps all it saw.
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0) fail_locked(errno);
    line.pop_back();
  }
  if (keep_) kept_.push_back(std::move(line));
}

std::vector<std::string> Trace::lines() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

void Trace::clear_kept() {
  std::lock_guard lock(mutex_);
  kept_.clear();
}

}  // namespace machine

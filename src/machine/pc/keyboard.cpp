#include "machine/pc/keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace machine {

bool Keyboard::type(KeyCode key) {
  std::lock_guard lock(mutex_);
  if (buffer_.size() >= kCapacity) return false;
  buffer_.push_back(key);
  note_changes();
  return true;
}

void Keyboard::note_changes() {
  buffered_.store(buffer_.size(), std::memory_order_release);
  next_due_.store(scheduled_.empty() ? kNothingScheduled : scheduled_.front().first, std::memory_order_release);
}

std::optional<KeyCode> Keyboard::peek() const {
  if (buffered_.load(std::memory_order_acquire) == 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (buffer_.empty()) return std::nullopt;
  return buffer_.front();
}

std::optional<KeyCode> Keyboard::take() {
  std::lock_guard lock(mutex_);
  if (buffer_.empty()) return std::nullopt;
  const KeyCode k = buffer_.front();
  buffer_.pop_front();
  note_changes();
  return k;
}

std::size_t Keyboard::waiting() const {
  std::lock_guard lock(mutex_);
  return buffer_.size();
}

void Keyboard::found_empty() {
  for (const auto& listener : empty_listeners_) listener();
}

void Keyboard::schedule(Ticks at, KeyCode key) {
  std::lock_guard lock(mutex_);
  auto pos =
      std::upper_bound(scheduled_.begin(), scheduled_.end(), at, [](Ticks t, const auto& e) { return t < e.first; });
  scheduled_.insert(pos, {at, key});
  note_changes();
}

void Keyboard::deliver_due(Ticks now) {
  if (now < next_due_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(mutex_);
  while (!scheduled_.empty() && scheduled_.front().first <= now) {
    // A script's keys wait for room rather than being lost: a person would
    // not type into a full buffer.
    if (buffer_.size() >= kCapacity) break;
    buffer_.push_back(scheduled_.front().second);
    scheduled_.erase(scheduled_.begin());
  }
  note_changes();
}

void Keyboard::clear() {
  std::lock_guard lock(mutex_);
  buffer_.clear();
  scheduled_.clear();
  note_changes();
}

bool Keyboard::has_scheduled() const {
  std::lock_guard lock(mutex_);
  return !scheduled_.empty();
}

namespace {

struct NamedKey {
  const char* name;
  KeyCode code;
};

constexpr std::array<NamedKey, 20> kNamedKeys{{
    {"space", 0x3920}, {"esc", 0x011B},   {"enter", 0x1C0D}, {"up", 0x4800},  {"down", 0x5000},
    {"left", 0x4B00},  {"right", 0x4D00}, {"f1", 0x3B00},    {"f2", 0x3C00},  {"f3", 0x3D00},
    {"f4", 0x3E00},    {"f5", 0x3F00},    {"f6", 0x4000},    {"f7", 0x4100},  {"f8", 0x4200},
    {"f9", 0x4300},    {"f10", 0x4400},   {"f11", 0x8500},   {"f12", 0x8600}, {"tab", 0x0F09},
}};

// Scan codes of the letter keys a..z and the digit row 0..9.
constexpr std::array<std::uint8_t, 26> kLetterScan{0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr std::array<std::uint8_t, 10> kDigitScan{0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

}  // namespace

std::optional<KeyCode> Keyboard::from_name(const std::string& raw) {
  std::string name = raw;
  if (name.size() > 1) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) return k.code;
  }
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (std::islower(c)) return static_cast<KeyCode>((kLetterScan[c - 'a'] << 8) | c);
    if (std::isupper(c)) return static_cast<KeyCode>((kLetterScan[c - 'A'] << 8) | c);
    if (std::isdigit(c)) return static_cast<KeyCode>((kDigitScan[c - '0'] << 8) | c);
  }
  return std::nullopt;
}

std::string Keyboard::name_of(KeyCode key) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.code == key) return k.name;
  }
  const auto ascii = static_cast<unsigned char>(key & 0xFF);
  if (ascii >= 0x21 && ascii < 0x7F) return std::string(1, static_cast<char>(ascii));
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04x", key);
  return buf;
}

}  // namespace machine

#include "machine/talker/pronunciations.h"

#include <algorithm>

namespace machine::talker {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_word(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_letter); }

}  // namespace

bool Pronunciations::add(std::string_view word, std::string_view spelling) {
  if (!is_word(word)) return false;
  const std::string key = lower(word);
  for (auto& e : entries_) {
    if (e.word == key) {
      e.spelling = spelling;
      return true;
    }
  }
  if (entries_.size() >= kCapacity) return false;
  entries_.push_back({key, std::string(spelling)});
  return true;
}

bool Pronunciations::remove(std::string_view word) {
  const std::string key = lower(word);
  return std::erase_if(entries_, [&](const Entry& e) { return e.word == key; }) != 0;
}

std::string Pronunciations::apply(std::string_view text) const {
  if (entries_.empty()) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_letter(text[i])) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_letter(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    const std::string key = lower(word);
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.word == key; });
    out += found != entries_.end() ? std::string_view(found->spelling) : word;
    i = end;
  }
  return out;
}

}  // namespace machine::talker

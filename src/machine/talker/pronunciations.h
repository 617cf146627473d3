#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace machine::talker {

// The driver's own word list (functions 3 and 5): words that are spoken
// with another spelling. Words are runs of ASCII letters, matched without
// regard to case.
class Pronunciations {
 public:
  static constexpr std::size_t kCapacity = 64;

  // False when the list is full or the word is no word.
  bool add(std::string_view word, std::string_view spelling);
  bool remove(std::string_view word);
  std::string apply(std::string_view text) const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string word;  // lower case
    std::string spelling;
  };
  std::vector<Entry> entries_;
};

}  // namespace machine::talker

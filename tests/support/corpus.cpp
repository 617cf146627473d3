#include "support/corpus.h"

#include <cstdlib>

namespace testing_support {

std::filesystem::path corpus_dir() {
  const char* named = std::getenv("TAMBRIX_CORPUS_DIR");
  return named != nullptr && *named != '\0' ? std::filesystem::path(named) : std::filesystem::path(TAMBRIX_CORPUS_DIR);
}

}  // namespace testing_support

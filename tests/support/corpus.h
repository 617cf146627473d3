#pragma once

#include <filesystem>

namespace testing_support {

// The folder of real CMF songs made elsewhere: TAMBRIX_CORPUS_DIR from the
// environment when it is set, else the build's (the CMake cache variable of
// that name, ../shared/corpus beside the sources by default). Tests that
// read it skip when it is not there.
std::filesystem::path corpus_dir();

}  // namespace testing_support

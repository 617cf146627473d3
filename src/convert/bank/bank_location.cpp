#include <system_error>

#include "convert/bank/genmidi.h"

namespace convert::bank {

std::filesystem::path default_bank_path() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // An installed program's own files, and no others: one whose bank has
  // gone is told so rather than given the build's.
  const std::filesystem::path share = self.parent_path() / ".." / "share" / "tambrix";
  if (!error && std::filesystem::is_directory(share, error)) return (share / "GENMIDI.op2").lexically_normal();
  return TAMBRIX_BUILD_BANK;
}

}  // namespace convert::bank

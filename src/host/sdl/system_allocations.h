#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace host {

// SDL and the system libraries under it (D-Bus, the X libraries it loads
// and unloads) keep some memory for the life of the process by design. While
// one of these lives, the leak checker of a sanitized build does not count
// what is allocated; our own objects are never made inside one.
class SystemAllocations {
 public:
#if defined(__SANITIZE_ADDRESS__)
  SystemAllocations() { __lsan_disable(); }
  ~SystemAllocations() { __lsan_enable(); }
#else
  SystemAllocations() {}
  ~SystemAllocations() {}
#endif
  SystemAllocations(const SystemAllocations&) = delete;
  SystemAllocations& operator=(const SystemAllocations&) = delete;
};

}  // namespace host

#include "host/host_table.h"

#include <array>
#include <cstdio>

#include "host/headless/headless_host.h"
#ifdef TAMBRIX_HAVE_SDL
#include "host/sdl/sdl_host.h"
#endif

namespace host {

namespace {

bool asks_for_export(const HostRequest& r) { return r.export_video != nullptr; }
bool unless_headless(const HostRequest& r) { return !r.headless; }
bool always(const HostRequest&) { return true; }

std::unique_ptr<Host> make_export(const HostRequest& r, std::string& why_not) {
  if (r.make_export == nullptr) {
    why_not = "this binary has no video export";
    return nullptr;
  }
  return r.make_export(*r.export_video, why_not);
}

#ifdef TAMBRIX_HAVE_SDL
std::unique_ptr<Host> make_window(const HostRequest& r, std::string& why_not) {
  return make_sdl_host(r.options, why_not);
}
#else
constexpr std::unique_ptr<Host> (*make_window)(const HostRequest&, std::string&) = nullptr;
#endif

std::unique_ptr<Host> make_headless(const HostRequest& r, std::string&) { return make_headless_host(r.options); }

constexpr std::array kHosts = {
    HostKind{"export", "--export FILE", asks_for_export, make_export, false},
    HostKind{"window", "(the default)", unless_headless, make_window, true},
    HostKind{"headless", "--headless, or where no window opens", always, make_headless, false},
};

}  // namespace

std::span<const HostKind> host_kinds() { return kHosts; }

std::unique_ptr<Host> make_host(const HostRequest& request, std::string& why_not) {
  const std::span<const HostKind> kinds = host_kinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const HostKind& kind = kinds[i];
    if (!kind.chosen(request)) continue;
    std::string why;
    std::unique_ptr<Host> host = kind.make != nullptr ? kind.make(request, why) : nullptr;
    if (host) return host;
    if (!kind.falls_back) {
      why_not = kind.make != nullptr ? why : std::string("built without the ") + kind.name + " host";
      return nullptr;
    }
    const char* next = kinds.back().name;
    for (std::size_t j = i + 1; j < kinds.size(); ++j) {
      if (kinds[j].chosen(request)) {
        next = kinds[j].name;
        break;
      }
    }
    if (kind.make == nullptr) {
      std::fprintf(stderr, "tambrix: built without the %s host; running %s\n", kind.name, next);
    } else {
      std::fprintf(stderr, "tambrix: no %s (%s); running %s\n", kind.name, why.c_str(), next);
    }
  }
  why_not = "no host";
  return nullptr;
}

}  // namespace host

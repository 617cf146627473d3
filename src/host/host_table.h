#pragma once

#include <memory>
#include <span>
#include <string>

#include "host/export/export_host.h"
#include "host/host.h"

namespace host {

// How a binary makes the video export's host. Only the export's binary
// (tambrix-export) has one: it alone links FFmpeg's libraries.
using ExportHostMaker = std::unique_ptr<Host> (*)(const ExportOptions&, std::string&);

// What the run asks of its host.
struct HostRequest {
  const HostOptions& options;                   // the window's and headless
  bool headless = false;                        // --headless
  const ExportOptions* export_video = nullptr;  // --export FILE
  ExportHostMaker make_export = nullptr;        // this binary's, if it has one
};

// One host the machine can run in: its name, what chooses it, and its
// factory. A new host is one file of its own and one row of the table.
struct HostKind {
  const char* name;
  const char* chosen_by;  // what the user says, as the usage says it
  bool (*chosen)(const HostRequest&);
  // Nothing, with the reason, when the host cannot be made here. A null
  // factory: this build has none of it.
  std::unique_ptr<Host> (*make)(const HostRequest&, std::string& why_not);
  // Whether the run goes on in the next host chosen when this one cannot
  // be made (no window: headless), or cannot go on at all.
  bool falls_back;
};

// Every host, in the order in which they are chosen; the last is chosen
// whatever the request.
std::span<const HostKind> host_kinds();

// The first host of the table that the request chooses and that can be
// made, saying on standard error each one that the run falls back from;
// nothing, with the reason, when a host chosen cannot be made and has no
// fall-back.
std::unique_ptr<Host> make_host(const HostRequest& request, std::string& why_not);

}  // namespace host

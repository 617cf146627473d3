#include "program/drivers/dos_gate.h"

#include "machine/pc/pc.h"
#include "machine/runtime/runtime.h"

void dos_call(const RegisterPack& in, RegisterPack& out) {
  machine::Registers r;
  r.ax = in.ax;
  r.bx = in.bx;
  r.cx = in.cx;
  r.dx = in.dx;
  r.bp = in.bp;
  r.si = in.si;
  r.di = in.di;
  r.ds = in.ds;
  r.es = in.es;
  r.flags = rt::current().pc().flags();
  rt::current().pc().interrupt(0x21, r);
  out.ax = r.ax;
  out.bx = r.bx;
  out.cx = r.cx;
  out.dx = r.dx;
  out.bp = r.bp;
  out.si = r.si;
  out.di = r.di;
  out.flags = r.flags;
  out.ds = r.ds;
  out.es = r.es;
}

std::int32_t dos_file_length(std::uint16_t handle) {
  auto& pc = rt::current().pc();
  machine::Registers r;
  r.ax = 0x4202;
  r.bx = handle;
  pc.interrupt(0x21, r);
  std::uint32_t length = 0;
  if (!r.carry()) length = (std::uint32_t{r.dx} << 16) | r.ax;
  machine::Registers rewind;
  rewind.ax = 0x4200;
  rewind.bx = handle;
  pc.interrupt(0x21, rewind);
  return static_cast<std::int32_t>(length);
}

#pragma once

#include "machine/pc/registers.h"

namespace machine {

class Pc;

// The BIOS services of the machine's ROM.
namespace bios {
// INT 10h: 00h set mode, 01h cursor shape, 02h/03h cursor position, 06h
// scroll, 0Eh teletype, 0Fh get mode, 12h BL=36h refresh on/off, 4Fxxh VESA.
void video(Pc& pc, Registers& r);
// INT 16h: 00h/10h read a keystroke (waiting), 01h/11h check for one.
void keyboard(Pc& pc, Registers& r);
// Sets a BIOS video mode as INT 10h AH=00h or AX=4F02h does.
void set_mode(Pc& pc, std::uint16_t mode, bool clear = true);
}  // namespace bios

}  // namespace machine

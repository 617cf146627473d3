#pragma once

// The title screen: picture, frame, background and nine lines; reserves the
// song buffer.
void show_title_screen();
// Finds the speech driver and speaks the greeting; ends the program when
// the driver is missing.
void speak_greeting();
// Waits for any key and drops it.
void wait_for_any_key();

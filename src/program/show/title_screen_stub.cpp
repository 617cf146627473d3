// Placeholder until the title screen lands.
#include "program/show/title_screen.h"

#include "program/music/song_image.h"

void show_title_screen() { reserve_song_buffer(); }
void speak_greeting() {}
void wait_for_any_key() {}

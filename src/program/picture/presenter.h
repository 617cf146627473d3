#pragma once

// Presents the next picture (or the title picture) with the display blanked.
void show_next_picture();
// Fades the presented picture in.
void reveal_picture();
// Fades the picture out to black.
void hide_picture();

#pragma once

#include <SDL.h>

namespace host {

// Whether the window's display draws with a GPU. An X server without direct
// rendering (DRI2, DRI3, or NVIDIA's own GLX) leaves GL to a software
// renderer, such as the virtual display of a test machine; elsewhere a GPU
// is taken to be there when the system has a render device.
bool display_has_gpu(SDL_Window* window);

}  // namespace host

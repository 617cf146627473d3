#pragma once

#include <SDL.h>

namespace host {

// The show's window destroyed under it by another X client (xdotool
// windowclose, a window manager that gives up): the requests SDL still makes
// for it fail, and Xlib's own answer to such an error is to end the process
// on the spot, with status 1, the program thread still running, the sound
// device open and a recording unfinished. While a watch lives, errors that
// name a window or drawable that is no longer there are taken as the
// window's close instead; every other error goes where it went before.
class LostWindowWatch {
 public:
  LostWindowWatch();  // takes Xlib's errors when SDL runs on X11
  // Waits for the answers to every request made so far, then gives the
  // errors back to their previous handler.
  ~LostWindowWatch();
  LostWindowWatch(const LostWindowWatch&) = delete;
  LostWindowWatch& operator=(const LostWindowWatch&) = delete;

  // The window whose display the watch waits on when it ends.
  void watch(SDL_Window* window);
  // Whether a window of ours has gone.
  static bool lost();

 private:
  void* library_ = nullptr;  // the X library, when SDL has loaded it
  void* display_ = nullptr;
  bool installed_ = false;
};

}  // namespace host

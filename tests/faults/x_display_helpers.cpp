// The window tests' virtual display and window helpers, built into this
// test program as well.
#include "host/x_display.cpp"

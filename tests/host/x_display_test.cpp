#include "support/x_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

namespace {

using host_tests::XvfbDisplay;

// A client that connects just as the last one leaves must be let in: that is
// what a second window does in one process, and what the show does while a
// test's xdotool comes and goes. An X server that resets when its last
// client leaves drops such a client, and the show then finds no display.
TEST(XvfbDisplay, AClientConnectingAsTheLastOneLeavesIsLetIn) {
  XvfbDisplay display(320, 200);
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  int refused = 0;
  for (int i = 0; i < 200; ++i) {
    if (!host_tests::can_connect(display.name())) ++refused;
  }
  EXPECT_EQ(refused, 0) << "of 200 connections, each made as the one before closed";
}

// Descriptors 0 and 3 free, as in a run without standard input: the pipe
// that brings the display's number then has its write end at 3 already.
TEST(XvfbDisplay, StartsWhereTheProcessHasNoStandardInput) {
  if (!host_tests::have_program("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  // The copies go above 3, so that they take neither place.
  const std::optional<int> saved_3 = fcntl(3, F_GETFD) != -1 ? std::optional(fcntl(3, F_DUPFD, 10)) : std::nullopt;
  const int saved_in = fcntl(0, F_DUPFD, 10);
  close(0);
  if (saved_3) close(3);
  std::optional<XvfbDisplay> display;
  display.emplace(320, 200);
  dup2(saved_in, 0);
  close(saved_in);
  if (saved_3) {
    dup2(*saved_3, 3);
    close(*saved_3);
  }
  ASSERT_TRUE(display->ok()) << "no display number came back";
  EXPECT_TRUE(host_tests::can_connect(display->name()));
}

}  // namespace

/*
 * Plays songs through the show's play_song against a driver that records its calls, and checks the
 * clock divisor, the order and registers of the setup calls, the end of a song and the effect of
 * each key. The fixture puts a song in the buffer, finds the driver, types the keys and only then
 * starts play_song, so those keys are already waiting when it first looks. The recorded calls, the
 * machine's trace and machine time are then compared with what is expected. Time is the machine's
 * own, so the limits do not depend on the speed of the host.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "machine/pc/pc.h"
#include "machine/runtime/runtime.h"
#include "music/song_in_buffer.h"
#include "program/drivers/fm_link.h"
#include "program/music/playback.h"
#include "program/show/show_state.h"
#include "support/machine_fixture.h"
#include "support/recording_fm_driver.h"

using playback_testing::SongLayout;
using testing_support::RecordingFmDriver;

namespace {

// The divisor is 1,193,180, the rate of the PC's timer, over the song's rate. It needs 32 bits: a
// rate of 1 gives the whole 1,193,180.
struct DivisorCase {
  std::uint16_t ticks_per_second;
  std::uint32_t divisor;
};

// The case by its rate: "96_per_second".
void PrintTo(const DivisorCase& c, std::ostream* os) { *os << c.ticks_per_second << "_per_second"; }

class ClockDivisor : public ::testing::TestWithParam<DivisorCase> {};

TEST_P(ClockDivisor, NearestWithHalvesToEven) {
  EXPECT_EQ(clock_divisor_for(GetParam().ticks_per_second), GetParam().divisor);
}

INSTANTIATE_TEST_SUITE_P(Rates, ClockDivisor,
                         ::testing::Values(DivisorCase{96, 12429}, DivisorCase{40, 29830},  // 29,829.5
                                           DivisorCase{120, 9943}, DivisorCase{18, 66288}, DivisorCase{1, 1193180},
                                           DivisorCase{8, 149148},   // 149,147.5 goes up to even
                                           DivisorCase{200, 5966},   // 5,965.9
                                           DivisorCase{65535, 18},   // 18.2
                                           DivisorCase{0, 65536}));  // no division: the slowest clock

// A machine with a recording driver at 80h, found, and a song buffer.
class PlaySong : public ::testing::Test {
 protected:
  // The driver is built on the Pc of m_, so m_ has to be declared before driver_.
  PlaySong() : driver_(m_.pc(), 0x80, 0x9000) {}

  // Returns nothing when play_song came back by itself, and the machine's end when the program
  // stopped inside it, as the stop keys make it do.
  std::optional<machine::MachineEnd> play(const SongLayout& song, std::vector<machine::KeyCode> keys = {}) {
    return m_.run([&] {
      // A known mode to go back to: the stop key cases expect mode 3 to be the last one set.
      show_state().saved_video_mode = 3;
      SongImage& image = playback_testing::put_song(song);
      // The driver has to be found before play_song, which makes its calls through the link set up
      // here.
      fm_find_driver();
      for (auto k : keys) m_.pc().keyboard().type(k);
      play_song(image);
    });
  }

  testing_support::MachineFixture m_;
  RecordingFmDriver driver_;
};

TEST_F(PlaySong, SetsTheDriverUpInOrder) {
  SongLayout song;
  // 1,193,180 over 18 rounds to 66,288, which does not fit in 16 bits; AX carries 66,288 - 65,536
  // = 752.
  song.ticks_per_second = 18;
  song.instruments.resize(3);
  EXPECT_FALSE(play(song).has_value());
  const auto& calls = driver_.calls();
  ASSERT_GE(calls.size(), 5u);
  // BX selects the driver's function: 8 resets, 4 sets the clock divisor, 2 gives the instruments
  // with their count in CX, and 6 starts the music. The checks begin at the second recorded call.
  EXPECT_EQ(calls[1].bx, 8);
  EXPECT_EQ(calls[2].bx, 4);
  EXPECT_EQ(calls[2].ax, 752) << "the low 16 bits of 66,288";
  EXPECT_EQ(calls[3].bx, 2);
  EXPECT_EQ(calls[3].cx, 3);
  EXPECT_EQ(calls[4].bx, 6);
  EXPECT_EQ(calls[3].dx, song_buffer().segment);
  EXPECT_EQ(calls[4].dx, song_buffer().segment);
}

// The first pair is what the song's header says, the second the offsets that must reach the driver
// in AX.
struct OffsetCase {
  std::uint16_t instrument_offset, music_offset;
  std::uint16_t instrument_at, music_at;
};

// The case by its offsets: "instruments_43_music_129".
void PrintTo(const OffsetCase& c, std::ostream* os) {
  *os << "instruments_" << c.instrument_offset << "_music_" << c.music_offset;
}

class PlaySongOffsets : public PlaySong, public ::testing::WithParamInterface<OffsetCase> {};

// The song buffer is addressed in 16-bit words, so an odd byte offset loses its lowest bit: 43
// becomes 42 and 3FFFh becomes 3FFEh. Even offsets pass unchanged.
TEST_P(PlaySongOffsets, BlocksStartAtTheWordBelowAnOddOffset) {
  SongLayout song;
  song.instrument_offset = GetParam().instrument_offset;
  song.music_offset = GetParam().music_offset;
  play(song);
  ASSERT_GE(driver_.calls().size(), 5u);
  EXPECT_EQ(driver_.calls()[3].ax, GetParam().instrument_at);
  EXPECT_EQ(driver_.calls()[4].ax, GetParam().music_at);
}

INSTANTIATE_TEST_SUITE_P(Offsets, PlaySongOffsets,
                         ::testing::Values(OffsetCase{40, 0x80, 40, 0x80}, OffsetCase{43, 0x81, 42, 0x80},
                                           OffsetCase{0x101, 0x3FFF, 0x100, 0x3FFE}));

TEST_F(PlaySong, SongThatEndsByItselfReturns) {
  driver_.set_song_ms(300);
  const machine::Ticks start = m_.pc().timeline().now();
  EXPECT_FALSE(play(SongLayout{}).has_value());
  EXPECT_NEAR(machine::ticks_to_seconds(m_.pc().timeline().now() - start), 0.3, 0.01);
  // A song that ran out needs no stop call, so nothing may follow the play call.
  EXPECT_TRUE(driver_.functions_after_play().empty());
}

TEST_F(PlaySong, SongThatTheDriverDoesNotPlayReturnsAtOnce) {
  driver_.set_song_ms(0);
  EXPECT_FALSE(play(SongLayout{}).has_value());
}

// Key codes are as the BIOS gives them, with the scan code in the high byte and the character in
// the low one: 39h and 20h for Space, 01h and 1Bh for Esc.
constexpr machine::KeyCode kSpace = 0x3920;
constexpr machine::KeyCode kEsc = 0x011B;

// The cast through unsigned char keeps a negative char from filling the high byte. The scan code
// stays zero, so the letter keys must be known by their character alone.
machine::KeyCode ascii(char c) { return static_cast<machine::KeyCode>(static_cast<unsigned char>(c)); }

// The numbers in calls_after_play are driver functions: 7 stops the music, 9 pauses it, 10 resumes
// it and 1 sets the address of the status byte.
struct KeyCase {
  const char* name;
  std::vector<machine::KeyCode> keys;
  std::vector<std::uint16_t> calls_after_play;
  bool stops_show;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PlaySongKeys : public PlaySong, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PlaySongKeys, KeyTable) {
  driver_.set_song_ms(2000);
  const machine::Ticks start = m_.pc().timeline().now();
  const auto end = play(SongLayout{}, GetParam().keys);
  EXPECT_EQ(driver_.functions_after_play(), GetParam().calls_after_play);
  if (GetParam().stops_show) {
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status(), machine::ExitStatus::normal);
    EXPECT_EQ(end->reason(), "stop key");
    const auto modes = m_.trace("mode");
    ASSERT_FALSE(modes.empty());
    // The trace is in order, so its last mode is the one the user is left with: the mode saved
    // before the show.
    EXPECT_EQ(modes.back()["mode"], "3");
  } else {
    EXPECT_FALSE(end.has_value());
    EXPECT_TRUE(m_.trace("exit").empty());
  }
  // A skip ends with function 7, while a stop ends with 7 and then 1, so the last call tells them
  // apart. The test for empty comes first because back() on an empty vector is undefined.
  const bool skipped = !GetParam().calls_after_play.empty() && GetParam().calls_after_play.back() == 7;
  if (skipped) {
    // Far below the song's 2 seconds, so the return is due to the key and not to the song running
    // out.
    EXPECT_LT(machine::ticks_to_seconds(m_.pc().timeline().now() - start), 0.1);
  }
}

// Extended keys have a zero low byte and their meaning in the high one. Were the two bytes taken
// as separate keys, Down (5000h) would pause, since 50h is "P". In the last case 5000h and "z"
// leave no call, "p" gives 9, and Esc gives 7 and 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlaySongKeys,
    ::testing::Values(KeyCase{"space_skips", {kSpace}, {7}, false}, KeyCase{"P_pauses", {ascii('P')}, {9}, false},
                      KeyCase{"p_pauses", {ascii('p')}, {9}, false}, KeyCase{"C_resumes", {ascii('C')}, {10}, false},
                      KeyCase{"c_resumes", {ascii('c')}, {10}, false}, KeyCase{"S_stops", {ascii('S')}, {7, 1}, true},
                      KeyCase{"s_stops", {ascii('s')}, {7, 1}, true}, KeyCase{"esc_stops", {kEsc}, {7, 1}, true},
                      KeyCase{"others_ignored", {ascii('x'), ascii('1'), ascii('Q'), 0x1C0D}, {}, false},
                      // Down, Delete and F9 carry the scan codes of "P", "S" and "C".
                      KeyCase{"extended_keys_consumed_whole", {0x5000, 0x5300, 0x4300, 0x3B00}, {}, false},
                      KeyCase{
                          "keys_taken_in_order", {ascii('p'), ascii('c'), ascii('p'), kSpace}, {9, 10, 9, 7}, false},
                      KeyCase{"pause_then_space", {ascii('P'), kSpace}, {9, 7}, false},
                      KeyCase{"stop_after_others", {0x5000, ascii('z'), ascii('p'), kEsc}, {9, 7, 1}, true}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST_F(PlaySong, StopKeyHandsTheKeptAddressBack) {
  // The pair the driver is set to hand out must come back to it in the very last call, the first
  // half in DX and the second in AX.
  driver_.set_left({0x0ABC, 0x0DEF});
  play(SongLayout{}, {ascii('s')});
  const auto& last = driver_.calls().back();
  EXPECT_EQ(last.bx, 1);
  EXPECT_EQ(last.dx, 0x0ABC);
  EXPECT_EQ(last.ax, 0x0DEF);
}

TEST_F(PlaySong, KeyTypedDuringTheSongActsWithinAPass) {
  driver_.set_song_ms(5000);
  // The key arrives one second into a song of five, so a return after 1.0 s, give or take 10 ms,
  // shows that keys are looked at throughout the song.
  m_.pc().keyboard().schedule(m_.pc().timeline().now() + machine::milliseconds(1000), kSpace);
  const machine::Ticks start = m_.pc().timeline().now();
  play(SongLayout{});
  EXPECT_NEAR(machine::ticks_to_seconds(m_.pc().timeline().now() - start), 1.0, 0.01);
}

}  // namespace

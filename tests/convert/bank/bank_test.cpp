// The GENMIDI bank: its records field by field, the WAD it comes in, and
// its voices as CMF instrument records.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/bank/cmf_record.h"
#include "convert/bank/genmidi.h"
#include "convert/bank/wad.h"
#include "convert/midi/midi_fixtures.h"
#include "support/temp_folder.h"

using namespace convert::bank;
using testing_support::genmidi_bytes;
using testing_support::marked_bank;

namespace {

// Lays the file out as header, lump bytes, then a directory of 16-byte entries, each an offset, a
// size and a name. With a first lump of three bytes the entries point at 12 and then at 15.
std::vector<std::uint8_t> wad_of(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& lumps,
                                 const char* kind = "PWAD") {
  // Copies exactly four characters, so kind must hold at least that many.
  std::vector<std::uint8_t> out(kind, kind + 4);
  // The count and the directory's offset stay zero here; they are known only once the lumps are
  // in, and the two loops at the end fill them.
  out.resize(12);
  std::vector<std::uint8_t> directory;
  // Writes four bytes, lowest first, whatever the machine's own byte order.
  auto put32 = [](std::vector<std::uint8_t>& v, std::size_t value) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  for (const auto& [name, bytes] : lumps) {
    // Must come before the lump's bytes are appended: out.size() is then where the lump begins.
    put32(directory, out.size());
    put32(directory, bytes.size());
    std::string padded = name;
    // A name takes eight bytes, filled up with zeros. D_RUNNIN fills all eight and so has no
    // terminator.
    padded.resize(8, '\0');
    directory.insert(directory.end(), padded.begin(), padded.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  const std::size_t at = out.size();
  out.insert(out.end(), directory.begin(), directory.end());
  for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(lumps.size() >> (8 * i));
  for (int i = 0; i < 4; ++i) out[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at >> (8 * i));
  return out;
}

TEST(Bank, EveryFieldOfARecordIsReadWhereTheFormatPutsIt) {
  std::vector<std::uint8_t> lump = genmidi_bytes(marked_bank());
  ASSERT_EQ(lump.size(), kBankBytes);
  // Eight bytes of header, then 175 records of 36 bytes and 175 names of 32: 8 + 6,300 + 5,600.
  // The 175 are 128 programs and the drums of keys 35 to 81.
  ASSERT_EQ(lump.size(), 11'908u);
  // Record 1 by hand: flags 0005h, fine tune 130, fixed note 44; the first
  // voice's modulator 20h..40h level, feedback, carrier, unused, offset -5.
  const std::uint8_t record[36] = {0x05, 0x00, 130,  44,   0x11, 0x12, 0x13, 0x14, 0x80, 0x2A, 0x0B, 0x21,
                                   0x22, 0x23, 0x24, 0xC0, 0x15, 0x00, 0xFB, 0xFF, 0,    0,    0,    0,
                                   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x03, 0x00};
  // Skips the header and record 0, so bytes 44 to 79 are replaced. The names lie after the records
  // and keep what marked_bank gave them.
  std::copy(std::begin(record), std::end(record), lump.begin() + 8 + 36);
  const BankResult r = parse_genmidi(lump);
  ASSERT_TRUE(r.bank.has_value()) << r.error;
  const BankInstrument& in = r.bank->melodic[1];
  EXPECT_TRUE(in.fixed_pitch());
  EXPECT_TRUE(in.two_voices());
  EXPECT_EQ(in.fine_tune, 130);
  EXPECT_EQ(in.fixed_note, 44);
  const OplVoice& v = in.voice();
  EXPECT_EQ(v.modulator, (OplOperator{0x11, 0x12, 0x13, 0x14, 0x80, 0x2A}));
  EXPECT_EQ(v.feedback_connection, 0x0B);
  EXPECT_EQ(v.carrier, (OplOperator{0x21, 0x22, 0x23, 0x24, 0xC0, 0x15}));
  // Bytes FB FF are FFFBh, low byte first, which is -5 only when read as a signed 16-bit number.
  EXPECT_EQ(v.note_offset, -5);
  // The second voice fills the record's last 16 bytes; its offset is the closing 03 00.
  EXPECT_EQ(in.voices[1].note_offset, 3);
  EXPECT_EQ(in.name, "program 1");
  EXPECT_EQ(r.bank->percussion_for_key(35)->name, "drum 35");
  EXPECT_EQ(r.bank->percussion_for_key(81)->name, "drum 81");
  // Keys 35 and 81 are the ends of the drum range. One key beyond either end gives null, so a
  // caller must check before using the result.
  EXPECT_EQ(r.bank->percussion_for_key(34), nullptr);
  EXPECT_EQ(r.bank->percussion_for_key(82), nullptr);
}

TEST(Bank, ABadBankSaysWhy) {
  std::vector<std::uint8_t> lump = genmidi_bytes(marked_bank());
  // A single missing byte is enough to refuse the lump.
  const std::vector<std::uint8_t> cut(lump.begin(), lump.end() - 1);
  EXPECT_NE(parse_genmidi(cut).error.find("cut short"), std::string::npos);
  lump[0] = 'X';
  EXPECT_NE(parse_genmidi(lump).error.find("#OPL_II#"), std::string::npos);
}

TEST(Bank, AWadGivesItsLumpsAndRefusesOnesOutsideIt) {
  const auto wad = wad_of({{"MAP01", {1, 2, 3}}, {"GENMIDI", genmidi_bytes(marked_bank())}, {"D_RUNNIN", {9}}}, "IWAD");
  const WadDirectory d = read_wad(wad);
  ASSERT_TRUE(d.lumps.has_value()) << d.error;
  ASSERT_EQ(d.lumps->size(), 3u);
  EXPECT_EQ((*d.lumps)[2].name, "D_RUNNIN");
  EXPECT_EQ(std::vector<std::uint8_t>((*d.lumps)[0].bytes.begin(), (*d.lumps)[0].bytes.end()),
            (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(find_lump(*d.lumps, "GENMIDI").has_value());
  // A name matches as a whole: the first six letters of GENMIDI find nothing.
  EXPECT_FALSE(find_lump(*d.lumps, "GENMID").has_value());

  std::vector<std::uint8_t> bad = wad;
  // The directory ends the file, so its last entry starts 16 bytes from the end, with the size
  // after the four-byte offset. D_RUNNIN's size goes from 1 to 255, while only 49 bytes remain
  // from its start.
  bad[bad.size() - 16 + 4] = 0xFF;  // the last lump's size, far past the end
  EXPECT_NE(read_wad(bad).error.find("outside"), std::string::npos);
  // Starts again from the good file, so that each check meets one fault only. The declared
  // directory would take 255 × 16 = 4,080 bytes where 48 exist.
  bad = wad;
  bad[4] = 0xFF;  // 255 lumps declared
  EXPECT_NE(read_wad(bad).error.find("outside"), std::string::npos);
  // Five bytes, less than the 12-byte header.
  const std::vector<std::uint8_t> header_cut = {'P', 'W', 'A', 'D', 1};
  EXPECT_FALSE(read_wad(header_cut).lumps.has_value());
}

TEST(Bank, ABankFileIsALumpOrAWadHoldingOne) {
  testing_support::TempFolder folder;
  const auto lump = genmidi_bytes(marked_bank());
  const auto op2 = folder.write("bank.op2", std::string(lump.begin(), lump.end()));
  const auto with = wad_of({{"GENMIDI", lump}});
  const auto wad = folder.write("music.wad", std::string(with.begin(), with.end()));
  // A well-formed WAD, so the error must come from the missing lump and not from the directory.
  const auto without = wad_of({{"OTHER", {1}}});
  const auto empty = folder.write("empty.wad", std::string(without.begin(), without.end()));
  EXPECT_TRUE(load_bank_file(op2).bank.has_value());
  EXPECT_TRUE(load_bank_file(wad).bank.has_value());
  EXPECT_NE(load_bank_file(empty).error.find("no GENMIDI"), std::string::npos);
  EXPECT_NE(load_bank_file(folder.path() / "missing.op2").error.find("cannot open"), std::string::npos);
}

TEST(Bank, LoudnessGoesIntoTheLevelsOfTheOperatorsHeard) {
  OplVoice v;
  v.modulator = {0x01, 0x02, 0x03, 0x04, 0x40, 0x20};
  v.carrier = {0x11, 0x12, 0x13, 0x14, 0x80, 0x05};
  v.feedback_connection = 0x0E;  // frequency modulation: only the carrier is heard
  auto r = cmf_record(v, 10).bytes;
  // The bytes go in modulator and carrier pairs. The 10 is added to the carrier's level alone: 05h
  // + 0Ah = 0Fh, and with the scaling bits 80h that makes 8Fh. The modulator stays at 40h | 20h =
  // 60h, since its level shapes the tone.
  const std::array<std::uint8_t, 16> fm = {0x01, 0x11, 0x60, 0x8F, 0x02, 0x12, 0x03, 0x13,
                                           0x04, 0x14, 0x0E, 0,    0,    0,    0,    0};
  EXPECT_EQ(r, fm);
  v.feedback_connection = 0x0F;  // the two add: both are heard
  r = cmf_record(v, 10).bytes;
  // Now the modulator's level rises too: 20h + 0Ah = 2Ah.
  EXPECT_EQ(r[2], 0x40 | 0x2A);
  EXPECT_EQ(r[3], 0x80 | 0x0F);
  r = cmf_record(v, 60).bytes;  // no quieter than the chip's quietest
  // 32 + 60 = 92 and 5 + 60 = 65 both stop at 63. Without the limit the sum would spill out of the
  // six level bits into the scaling bits above them.
  EXPECT_EQ(r[2], 0x40 | 63);
  EXPECT_EQ(r[3], 0x80 | 63);
  // The carrier fills both halves of the record, each with level 5 + 1 = 6, so the modulator's own
  // values appear nowhere.
  r = cmf_single_operator_record(v, 1).bytes;
  const std::array<std::uint8_t, 16> drum = {0x11, 0x11, 0x86, 0x86, 0x12, 0x12, 0x13, 0x13,
                                             0x14, 0x14, 0x0F, 0,    0,    0,    0,    0};
  EXPECT_EQ(r, drum);
}

TEST(Bank, TheBankThatComesWithTheProgramIsFreedoomsGeneralMidiSet) {
  const std::filesystem::path path = default_bank_path();
  // The bank is a built file, so a tree without it skips the test instead of failing.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no bank built at " << path;
  const BankResult r = load_bank_file(path);
  ASSERT_TRUE(r.bank.has_value()) << r.error;
  EXPECT_FALSE(r.bank->melodic[0].fixed_pitch());
  // Every drum key has a sound on a fixed note, or none at all (the bank's
  // "Null Instrument", whose envelope never starts).
  int silent = 0;
  for (int key = kFirstPercussionKey; key <= kLastPercussionKey; ++key) {
    const BankInstrument& in = *r.bank->percussion_for_key(key);
    if (in.voice().silent()) {
      ++silent;
    } else {
      EXPECT_TRUE(in.fixed_pitch()) << key;
    }
  }
  // Of the 47 keys from 35 to 81, at least 28 must have a sound; a bank read as mostly silence
  // would otherwise pass the loop.
  EXPECT_LT(silent, 20);
  EXPECT_EQ(r.bank->melodic[0].name, "Acoustic Grand Piano");
  EXPECT_TRUE(std::filesystem::exists(path.parent_path() / "GENMIDI.copyright"));
}

}  // namespace

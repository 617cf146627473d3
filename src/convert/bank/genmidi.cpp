#include "convert/bank/genmidi.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "convert/bank/wad.h"

namespace convert::bank {
namespace {

constexpr char kSignature[] = "#OPL_II#";
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kVoiceBytes = 16;

// An operator's six bytes as the bank orders them: 20h, 60h, 80h, E0h, key
// scale, level.
OplOperator read_operator(const std::uint8_t* b) {
  OplOperator op;
  op.character = b[0];
  op.attack_decay = b[1];
  op.sustain_release = b[2];
  op.wave = b[3];
  op.key_scale = static_cast<std::uint8_t>(b[4] & 0xC0);
  op.level = static_cast<std::uint8_t>(b[5] & 0x3F);
  return op;
}

// Modulator (6), feedback/connection (1), carrier (6), unused (1), base
// note offset (signed 16-bit little-endian).
OplVoice read_voice(const std::uint8_t* b) {
  OplVoice v;
  v.modulator = read_operator(b);
  v.feedback_connection = b[6];
  v.carrier = read_operator(b + 7);
  v.note_offset = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[14] | b[15] << 8));
  return v;
}

BankInstrument read_record(const std::uint8_t* record, const std::uint8_t* name) {
  BankInstrument in;
  in.flags = static_cast<std::uint16_t>(record[0] | record[1] << 8);
  in.fine_tune = record[2];
  in.fixed_note = record[3];
  in.voices[0] = read_voice(record + 4);
  in.voices[1] = read_voice(record + 4 + kVoiceBytes);
  const auto* text = reinterpret_cast<const char*>(name);
  in.name.assign(text, std::find(text, text + kNameBytes, '\0'));
  return in;
}

}  // namespace

int BankInstrument::sounding_note(int key, int voice_index) const {
  constexpr int kOctave = 12;
  constexpr int kHighestNote = 95;
  int note = (fixed_pitch() ? fixed_note : key) + voices[static_cast<std::size_t>(voice_index)].note_offset + kOctave;
  while (note > kHighestNote) note -= kOctave;
  while (note < 0) note += kOctave;
  return note;
}

const BankInstrument* Bank::percussion_for_key(int key) const {
  if (key < kFirstPercussionKey || key > kLastPercussionKey) return nullptr;
  return &percussion[static_cast<std::size_t>(key - kFirstPercussionKey)];
}

BankResult parse_genmidi(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSignatureBytes || std::memcmp(bytes.data(), kSignature, kSignatureBytes) != 0) {
    return {std::nullopt, "not a GENMIDI bank (no #OPL_II# signature)"};
  }
  if (bytes.size() < kBankBytes) {
    return {std::nullopt,
            "GENMIDI bank cut short: " + std::to_string(bytes.size()) + " bytes of " + std::to_string(kBankBytes)};
  }
  Bank bank;
  constexpr std::size_t kRecords = kMelodicPrograms + kPercussionSounds;
  const std::uint8_t* records = bytes.data() + kSignatureBytes;
  const std::uint8_t* names = records + kRecords * kRecordBytes;
  for (std::size_t i = 0; i < kRecords; ++i) {
    BankInstrument in = read_record(records + i * kRecordBytes, names + i * kNameBytes);
    if (i < kMelodicPrograms) {
      bank.melodic[i] = std::move(in);
    } else {
      bank.percussion[i - kMelodicPrograms] = std::move(in);
    }
  }
  return {std::move(bank), {}};
}

BankResult load_bank_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot open the bank " + path.string()};
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return {std::nullopt, "cannot read the bank " + path.string()};
  if (!looks_like_wad(bytes)) {
    BankResult r = parse_genmidi(bytes);
    if (!r.bank) r.error = path.string() + ": " + r.error;
    return r;
  }
  const WadDirectory wad = read_wad(bytes);
  if (!wad.lumps) return {std::nullopt, path.string() + ": " + wad.error};
  const auto lump = find_lump(*wad.lumps, "GENMIDI");
  if (!lump) return {std::nullopt, path.string() + ": the WAD holds no GENMIDI lump"};
  BankResult r = parse_genmidi(lump->bytes);
  if (!r.bank) r.error = path.string() + ": " + r.error;
  return r;
}

}  // namespace convert::bank

#include <gtest/gtest.h>

#include <filesystem>

#include "machine/pc/dos.h"
#include "support/machine_fixture.h"

namespace {

using machine::Registers;
using testing_support::MachineFixture;

// Opens `name` through INT 21h; gives AX and the carry flag.
std::pair<std::uint16_t, bool> dos_open(machine::Pc& pc, const std::string& name, std::uint8_t access = 0) {
  const machine::FarAddress at{0x7000, 0};
  pc.memory().write_string(at, name + std::string(1, '\0'));
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x3D00 | access);
  r.ds = at.segment;
  r.dx = at.offset;
  pc.interrupt(0x21, r);
  return {r.ax, r.carry()};
}

TEST(DosFiles, NamesMatchWhateverTheirCase) {
  MachineFixture m;
  m.folder().write("michaeld.cmf", "x");
  m.folder().write("Sub/Deep.Gif", "y");
  for (const char* name : {"michaeld.cmf", "MICHAELD.CMF", "MichaelD.Cmf", "C:MICHAELD.CMF", "SUB\\DEEP.GIF",
                           "sub/deep.gif", "SUB\\..\\MICHAELD.CMF", ".\\MICHAELD.CMF"}) {
    const auto [ax, carry] = dos_open(m.pc(), name);
    EXPECT_FALSE(carry) << name;
  }
}

TEST(DosFiles, GivesTheErrorsDosGives) {
  MachineFixture m;
  m.folder().write("HERE.TXT", "x");
  std::filesystem::create_directory(m.folder().path() / "ADIR");
  struct Case {
    std::string name;
    std::uint8_t access;
    std::uint16_t error;
  };
  const std::vector<Case> cases = {
      {"MISSING.TXT", 0, 2}, {"NODIR\\HERE.TXT", 0, 3}, {"ADIR", 0, 5}, {"HERE.TXT", 7, 12}, {"", 0, 2},
      {"HERE.TXT\\X", 0, 3},
  };
  for (const auto& c : cases) {
    const auto [ax, carry] = dos_open(m.pc(), c.name, c.access);
    EXPECT_TRUE(carry) << c.name;
    EXPECT_EQ(ax, c.error) << c.name;
  }
}

TEST(DosFiles, NoNameReachesOutsideTheFolder) {
  testing_support::TempFolder outside;
  outside.write("SECRET.TXT", "secret");
  MachineFixture m;
  std::filesystem::create_symlink(outside.path() / "SECRET.TXT", m.folder().path() / "LINK.TXT");
  const std::string up = "..\\" + outside.path().filename().string() + "\\SECRET.TXT";
  const std::string absolute = (outside.path() / "SECRET.TXT").string();
  for (const std::string& name : {up, absolute, std::string("\\SECRET.TXT"), std::string("D:SECRET.TXT"),
                                  std::string("LINK.TXT"), std::string("A/../../SECRET.TXT")}) {
    const auto [ax, carry] = dos_open(m.pc(), name);
    EXPECT_TRUE(carry) << name;
    EXPECT_TRUE(ax == 2 || ax == 3) << name << " gave " << ax;
  }
}

TEST(DosFiles, RunsOutOfHandles) {
  MachineFixture m;
  m.folder().write("F.TXT", "x");
  std::uint16_t last_error = 0;
  int opened = 0;
  for (int i = 0; i < 30; ++i) {
    const auto [ax, carry] = dos_open(m.pc(), "F.TXT");
    if (carry) {
      last_error = ax;
      break;
    }
    ++opened;
  }
  EXPECT_EQ(last_error, 4);
  EXPECT_EQ(opened, 15) << "20 handles less the five DOS keeps for its devices";
}

TEST(DosFiles, ReadsWritesAndSeeks) {
  MachineFixture m;
  machine::Pc& pc = m.pc();
  const machine::FarAddress name{0x7000, 0}, data{0x7100, 0};
  pc.memory().write_string(name, std::string("NEW.DAT\0", 8));
  Registers r;
  r.ax = 0x3C00;
  r.cx = 0x20;
  r.ds = name.segment;
  r.dx = name.offset;
  pc.interrupt(0x21, r);
  ASSERT_FALSE(r.carry());
  const std::uint16_t handle = r.ax;
  pc.memory().write_string(data, "hello DOS");
  r = Registers{};
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = 9;
  r.ds = data.segment;
  r.dx = data.offset;
  pc.interrupt(0x21, r);
  EXPECT_EQ(r.ax, 9);
  r = Registers{};
  r.ax = 0x4200;
  r.bx = handle;
  r.dx = 6;
  pc.interrupt(0x21, r);
  r = Registers{};
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = 100;
  r.ds = data.segment;
  r.dx = 0x20;
  pc.interrupt(0x21, r);
  EXPECT_EQ(r.ax, 3);
  EXPECT_EQ(pc.memory().read_zstring({data.segment, 0x20}, 3).first, "DOS");
  r = Registers{};
  r.ax = 0x3E00;
  r.bx = handle;
  pc.interrupt(0x21, r);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(m.folder().read("NEW.DAT"), "hello DOS");
}

TEST(DosMemory, AllocatesFreesAndReportsTheLargestBlock) {
  machine::DosMemory mem(0x1000, 0x2000);
  const auto a = mem.allocate(0x800);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, 0x1000);
  std::uint16_t largest = 0;
  EXPECT_FALSE(mem.allocate(0x900, &largest));
  EXPECT_EQ(largest, 0x800);
  EXPECT_TRUE(mem.free(*a));
  EXPECT_FALSE(mem.free(*a));
  EXPECT_TRUE(mem.allocate(0x1000));
}

TEST(DosMemory, TheInterruptGivesCode8WhenMemoryRunsOut) {
  machine::Settings s;
  s.dos_memory_kib = 128;
  MachineFixture m({s});
  Registers r;
  r.ax = 0x4800;
  r.bx = 0x1000;  // 64 KiB: more than is left beside the program
  m.pc().interrupt(0x21, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 8);
  EXPECT_LT(r.bx, 0x1000);
}

TEST(DosFiles, FindFirstMatchesAPatternInAnyCase) {
  MachineFixture m;
  m.folder().write("song.cmf", "12345");
  machine::Pc& pc = m.pc();
  const machine::FarAddress name{0x7000, 0};
  pc.memory().write_string(name, std::string("*.CMF\0", 6));
  Registers r;
  r.ax = 0x4E00;
  r.cx = 0x20;
  r.ds = name.segment;
  r.dx = name.offset;
  pc.interrupt(0x21, r);
  ASSERT_FALSE(r.carry());
  r = Registers{};
  r.ax = 0x2F00;
  pc.interrupt(0x21, r);
  const machine::FarAddress dta{r.es, r.bx};
  EXPECT_EQ(pc.memory().read_zstring(dta.plus(0x1E), 13).first, "SONG.CMF");
  EXPECT_EQ(pc.memory().read16(dta.plus(0x1A)), 5);
}

}  // namespace

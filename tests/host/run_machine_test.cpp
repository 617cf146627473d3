#include "host/run_machine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

machine::Settings bare_machine(const TempFolder& folder) {
  machine::Settings s;
  s.folder = folder.path();
  s.fm_driver = false;
  s.speech_driver = false;
  return s;
}

void let_pass(machine::Ticks t) { machine::Machine::current().pc().let_time_pass(t); }

// A pacer that notes the targets of the program's waits.
class NotingPacer : public machine::Pacer {
 public:
  void wait_until(machine::Timeline& timeline, machine::Ticks target) override {
    targets.push_back(target);
    timeline.advance_to(target);
  }
  std::vector<machine::Ticks> targets;
};

TEST(RunMachine, ThePlansPacerMovesTimeWhileTheProgramRunsAndFinishGivesTheStatus) {
  TempFolder folder;
  machine::Machine m(bare_machine(folder));
  m.pc().console().set_echo(false);
  NotingPacer pacer;
  host::RunPlan plan;
  plan.pacer = &pacer;
  machine::Ticks seen_at_finish = -1;
  plan.finish = [&](machine::ExitStatus status) {
    EXPECT_EQ(status, machine::ExitStatus::normal);
    seen_at_finish = m.pc().timeline().now();
    return machine::with_output_failure(status);
  };
  const machine::ExitStatus status = host::run_machine(m, plan, [] {
    let_pass(machine::milliseconds(300));
    let_pass(machine::milliseconds(200));
  });
  EXPECT_EQ(status, machine::ExitStatus::output_failed) << "the run's status is what the host's finish makes of it";
  EXPECT_EQ(pacer.targets, (std::vector<machine::Ticks>{machine::milliseconds(300), machine::milliseconds(500)}));
  EXPECT_EQ(seen_at_finish, machine::milliseconds(500));
  // Once the machine has ended its waits pass at once, whoever paced it.
  m.pc().timeline().wait_until(machine::milliseconds(700));
  EXPECT_EQ(pacer.targets.size(), 2u);
  EXPECT_EQ(m.pc().timeline().now(), machine::milliseconds(700));
}

TEST(RunMachine, BesideTheHostsLoopTheProgramRunsOnAThreadOfItsOwn) {
  TempFolder folder;
  machine::Machine m(bare_machine(folder));
  m.pc().console().set_echo(false);
  std::thread::id program_thread;
  int ends_told = 0;
  bool loop_saw_the_end = false;
  host::RunPlan plan;
  plan.attended = true;
  plan.on_program_end = [&] { ++ends_told; };
  plan.beside = [&](const std::atomic<bool>& program_done) {
    while (!program_done.load()) std::this_thread::yield();
    loop_saw_the_end = true;
  };
  const machine::ExitStatus status = host::run_machine(m, plan, [&] {
    program_thread = std::this_thread::get_id();
    let_pass(machine::milliseconds(100));
    machine::Machine::current().pc().end(machine::ExitStatus::time_limit, "test");
  });
  EXPECT_EQ(status, machine::ExitStatus::time_limit);
  EXPECT_NE(program_thread, std::this_thread::get_id());
  EXPECT_NE(program_thread, std::thread::id());
  EXPECT_TRUE(loop_saw_the_end);
  EXPECT_EQ(ends_told, 1);
}

// Nobody at the machine: a stop signal stops it at the program's next wait.
// Somebody at it: the host looks for the signal itself, and the program
// goes on until the host stops it.
TEST(RunMachine, AStopSignalStopsAnUnattendedMachineAtItsNextWait) {
  for (const bool attended : {false, true}) {
    TempFolder folder;
    machine::Machine m(bare_machine(folder));
    m.pc().console().set_echo(false);
    bool went_on = false;
    host::RunPlan plan;
    plan.attended = attended;
    if (attended)
      plan.beside = [](const std::atomic<bool>& done) {
        while (!done.load()) std::this_thread::yield();
      };
    const machine::ExitStatus status = host::run_machine(m, plan, [&] {
      std::raise(SIGTERM);
      // The wait in which the signal is seen asks the machine to stop; the
      // one after it ends the show.
      let_pass(machine::milliseconds(10));
      let_pass(machine::milliseconds(10));
      went_on = true;
    });
    EXPECT_EQ(status, machine::ExitStatus::normal) << "attended " << attended;
    EXPECT_EQ(went_on, attended) << "attended " << attended;
  }
}

}  // namespace

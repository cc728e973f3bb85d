/*
 * Saves the INT 23h and INT 24h vectors and the break-checking state once, then switches between
 * them and the program's own. The saved values serve both a child's run and the exit, so
 * take_machine must come first.
 */
#include "platform/dos/machine_state.h"

#include <cstdint>

#include "platform/dos/break_keys.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/runtime.h"

extern "C" {
void kvl_ctrl_c_handler();
void kvl_disk_error_handler();
}

namespace kvl::dos {

namespace {

struct Vector {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
};

Vector ctrl_c_at_start;
Vector disk_error_at_start;
std::uint8_t break_checking_at_start = 0;
bool taken = false;

Vector get_vector(std::uint8_t number) {
  // AH is the function and AL the vector: 0x3500 | 0x23 gives 0x3523.
  Registers r = registers(static_cast<std::uint16_t>(0x3500 | number));
  dos_call(r);
  return {r.bx, r.es};
}

void set_vector(std::uint8_t number, Vector vector) {
  Registers r = registers(static_cast<std::uint16_t>(0x2500 | number));
  r.ds = vector.segment;
  r.dx = vector.offset;
  dos_call(r);
}

void set_break_checking(std::uint8_t state) {
  Registers r = registers(0x3301);
  r.dx = state;
  dos_call(r);
}

Vector own(void (*handler)()) {
  return {static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler)), own_segment()};
}

void put_in_own_handling() {
  set_vector(0x23, own(kvl_ctrl_c_handler));
  set_vector(0x24, own(kvl_disk_error_handler));
  set_break_checking(0);
}

void restore_start_state() {
  set_vector(0x23, ctrl_c_at_start);
  set_vector(0x24, disk_error_at_start);
  set_break_checking(break_checking_at_start);
}

// Before take_machine has finished, or on a second call, nothing is put back.
void restore_machine() {
  if (taken) {
    end_break_watch();
    restore_start_state();
  }
  taken = false;
}

}  // namespace

void take_machine() {
  // Read before put_in_own_handling; afterwards these would be the program's own handlers, and
  // exit would put those back.
  ctrl_c_at_start = get_vector(0x23);
  disk_error_at_start = get_vector(0x24);
  Registers r = registers(0x3300);
  dos_call(r);
  break_checking_at_start = static_cast<std::uint8_t>(r.dx & 0xFF);
  put_in_own_handling();
  watch_break_keys();
  taken = true;
  at_exit(restore_machine);
}

// The flag taken stays true, so an exit before take_machine_back still restores everything.
void hand_machine_to_child() { restore_start_state(); }
void take_machine_back() { put_in_own_handling(); }

}  // namespace kvl::dos

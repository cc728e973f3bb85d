#include "listbuilder/failure_trap.h"

#include <array>

#include "console/screens.h"
#include "platform/trap.h"

namespace kvl {

namespace {

constexpr std::string_view kLastResortMiddle = " in line 400 of module KVL      at address 0000:";
constexpr std::size_t kMessageRoom = 96;

// A message about a failure, formed in place: when memory has run out, it
// must still be written.
class FailureMessage {
 public:
  void put(std::string_view text) {
    for (char c : text) room_[size_++] = c;
  }
  // The four hex digits of the place that raised it.
  void put_position(const Failure& failure) {
    const unsigned position = static_cast<unsigned>(failure.position());
    for (int shift = 12; shift >= 0; shift -= 4)
      room_[size_++] = "0123456789ABCDEF"[(position >> shift) & 0xF];
  }
  std::string_view text() const { return {room_.data(), size_}; }

 private:
  std::array<char, kMessageRoom> room_;
  std::size_t size_ = 0;
};

// "Disk full in line 400 of module KVL      at address 0000:0042".
void form_last_resort(const Failure& failure, FailureMessage& message) {
  message.put(failure_text(failure.kind()));
  message.put(kLastResortMiddle);
  message.put_position(failure);
}

// "kvl: Path not found (0000:0102)": the kind that the failure screen's one
// text does not tell.
void form_reason(const Failure& failure, FailureMessage& message) {
  message.put("kvl: ");
  message.put(failure_text(failure.kind()));
  message.put(" (0000:");
  message.put_position(failure);
  message.put(")");
}

// The steps of a spent run: a failure in one gives the last-resort message
// and the run goes on with the next step.
class SpentRun {
 public:
  explicit SpentRun(System& system) : system_(system) {}

  template <typename Step>
  void run(Step&& step) {
    const std::optional<Failure> failure = failure_of(step, RaisePosition::SpentTrapOther);
    if (!failure) return;
    FailureMessage message;
    form_last_resort(*failure, message);
    system_.write_output("\r\n");
    system_.write_output(message.text());
    system_.write_output("\r\n");
    clean_ = false;
  }
  bool clean() const { return clean_; }

 private:
  System& system_;
  bool clean_ = true;
};

int finish_spent_run(System& system, Console& console, RunFiles& files, SpentRun& spent,
                     int status) {
  spent.run([&] { console.finish(); });
  if (files.listing) {
    spent.run([&] {
      File& listing = *files.listing;
      listing.close();
    });
    files.listing.reset();
  }
  if (files.list && files.list->is_open()) spent.run([&] { files.list->close(); });
  if (spent.clean()) return status;
  if (system.is_terminal(0) && system.is_terminal(1)) {
    spent.run([&] {
      system.wait_for_key("\r\nHit any key to return to system");
      system.write_output("\r\n");
    });
  }
  return kExitFailed;
}

}  // namespace

int enter_failure_trap(System& system, Console& console, RunFiles& files,
                       std::string_view target_path, const Failure& failure) {
  SpentRun spent(system);
  spent.run([&] { show_failure_screen(console, target_path); });
  // Standard error that is not the screen (a file, a pipe, the terminal
  // when the screen went to a file) learns why.
  if (!system.error_on_output_terminal()) {
    FailureMessage reason;
    form_reason(failure, reason);
    system.write_error_line(reason.text());
  }
  return finish_spent_run(system, console, files, spent, kExitFailed);
}

void tell_limit_left_out(System& system) {
  if (!system.error_on_output_terminal()) system.write_error_line(kLimitLeftOutReason);
}

int end_step(System& system, Console& console, RunFiles& files, int status) {
  SpentRun spent(system);
  return finish_spent_run(system, console, files, spent, status);
}

}  // namespace kvl

#pragma once
// One session on a genuine DOS in a headless QEMU: MS-DOS 4.00
// (../shared/msdos4/boot.img) or FreeDOS 1.3 (../shared/freedos), the
// folder KVL_MSDOS names, KVL_GENUINE_DOS its name. Drive C: is a hard
// disk image made for the session from the host folder (DriveFolder) and
// copied back into it afterwards, the boot floppy's AUTOEXEC.BAT CALLs
// C:\RUN.BAT and powers the machine off. The genuine COMMAND.COM (FreeCOM
// on FreeDOS) runs the batch and is the lister (COMSPEC is A:\COMMAND.COM).
// Screens come from video memory, attributes included: SCRDUMP.COM within
// the batch, or the host's copy of guest memory at a MARK or a prompt. The
// guest's clock counts its instructions, so waits at a MARK are in
// emulated time.

#include <chrono>
#include <string>
#include <vector>

#include "drive_folder.h"
#include "hard_disk.h"
#include "screen_dump.h"

namespace kvl {

class MsdosSession : public DriveFolder {
 public:
  // Whether the DOS build and the genuine DOS are both there; `missing()`
  // says which is not, for the skip message.
  static bool available();
  static std::string missing();
  // "MS-DOS 4.00" or "FreeDOS 1.3"; whether it is FreeDOS, where the tests
  // expect what its kernel and FreeCOM do differently.
  static std::string dos_name();
  static bool freedos();
  static std::string kvl_com();
  static std::string test_program(const std::string& name);
  // A file of ../shared/msdos4/bin (COMMAND.COM, MEM.EXE, ...).
  static std::string dos_file(const std::string& name);

  // KVL.COM and the DOS test programs (SCRDUMP.COM, VECDUMP.COM, MARK.COM,
  // ...) into C:\.
  void install() const;

  // Floppy drive B:: there with no disk (the default), a disk image in it,
  // or no drive B: at all (a PC with one floppy drive, where DOS asks for
  // the diskette of B: in A:).
  void floppy_b(const std::string& image) { drive_b_ = image; }
  void no_drive_b() { drive_b_ = "none"; }

  // What the host does when the batch runs C:\MARK (in order, one list per
  // MARK): "sleep 1.5" (seconds of emulated time), "until TEXT" (until the
  // screen shows TEXT, or the session ends), "key ctrl-c" (a sendkey
  // line), "dump NAME" (the screen now, as SCRDUMP.COM writes it, to NAME
  // in the scratch folder), "monitor LINE" (any human-monitor line:
  // "eject -f floppy1" takes the disk out of B:). MARK waits until the
  // host answers, which it does before its first sleep, until or key (or
  // after the last action): a dump or a monitor line is done before the
  // batch goes on. SPY.COM H<n> and D<n> write a MARK of their own, which
  // waits for no answer. A run whose batch reached fewer MARKs fails.
  void at_mark(std::vector<std::string> actions) { marks_.push_back(std::move(actions)); }
  // Whenever DOS waits with `text` the last it wrote (on the cursor's row,
  // or above it with only line ends after), the screen is kept (prompt_screens) and `key` is sent;
  // sent again while the screen, cursor included, stays as it was for half a second (DOS may empty
  // the keyboard's buffer after it shows its question). One call per prompt.
  void answer_prompt(const std::string& text, const std::string& key) {
    prompts_.push_back({text, key, {}, {}});
  }
  const std::vector<ScreenDump>& prompt_screens() const { return prompt_screens_; }

  // Runs `batch` as C:\RUN.BAT (current directory C:\, PATH=A:\;A:\DOS;C:\)
  // and returns when DOS has powered off; drive C: is then back in the host
  // folder. A run that outlasts `timeout` is ended and fails the test.
  void run(const std::string& batch, std::chrono::seconds timeout = std::chrono::seconds(60));
  double seconds() const { return seconds_; }

  // A dump the host made at a MARK, or SCRDUMP.COM's file on C:.
  ScreenDump host_dump(const std::string& name) const;
  ScreenDump dump(const std::string& name) const { return parse_screen_dump(read(name)); }
  // The DOS attributes of a file on C: after the run, as mattrib shows them.
  std::string attributes(const std::string& dos_name) const { return disk_.attributes(dos_name); }

 private:
  DiskImage disk_;
  std::string drive_b_;
  std::vector<std::vector<std::string>> marks_;
  struct Prompt {
    std::string text;
    std::string key;
    std::string answered_screen;  // screen and cursor when last answered
    std::chrono::steady_clock::time_point answered_at;
  };
  std::vector<Prompt> prompts_;
  std::vector<ScreenDump> prompt_screens_;
  double seconds_ = 0;
};

}  // namespace kvl

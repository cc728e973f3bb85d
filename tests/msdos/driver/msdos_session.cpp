/*
 * Runs a batch on a DOS guest in QEMU and brings its files back to the host folder. run() builds
 * the disk image, starts QEMU through Machine and polls until the process ends: bytes from the
 * guest's debug port release the next list of host actions, and the screen read from guest memory
 * shows when a question wants its key. The image is copied back after QEMU has gone, and the
 * checks come last. Files, actions, prompts and the choice of drive B: therefore have to be in
 * place before run().
 */
#include "msdos_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "qemu_monitor.h"
#include "support/spawn.h"

namespace kvl {

namespace {

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string genuine_dos() { return environment_value("KVL_MSDOS"); }

// The guest's clock: the BIOS's count of timer ticks (0040:006Ch), 18.2 a
// second of emulated time; none when QEMU can't give it.
std::optional<std::uint32_t> guest_ticks(QemuMonitor& monitor, const std::string& scratch_file) {
  // Physical address of 0040:006Ch: 40h * 16 + 6Ch = 46Ch.
  const std::string bytes = monitor.memory(0x46C, 4, scratch_file);
  if (bytes.size() != 4) return std::nullopt;
  std::uint32_t ticks = 0;
  // Low byte first in memory, so the loop starts at the top one: 34 12 00 00 gives 1234h. The cast
  // keeps bytes from 80h up from being sign-extended.
  for (int i = 3; i >= 0; --i) ticks = ticks << 8 | static_cast<unsigned char>(bytes[i]);
  return ticks;
}

// Whether `text` is the last thing DOS wrote: on the cursor's row, or on a
// row above it with only empty rows between (DOS ends its questions with
// line ends, "Insert diskette ..." with two).
bool waiting_with(const ScreenDump& screen, const std::string& text) {
  if (!screen.valid || screen.cursor_row < 1 || screen.cursor_row > 25) return false;
  int row = screen.cursor_row;
  // Column 1 means a line end came last. The search climbs two rows at most: from row 12 it may
  // reach 10, and stops earlier at a row with text. In another column just the cursor's own row
  // counts.
  if (screen.cursor_column == 1) {
    while (row > 1 && screen.text(row).empty() && screen.cursor_row - row < 2) --row;
  }
  return screen.text(row).find(text) != std::string::npos;
}

// The screen and the BIOS's cursor and keyboard buffer from guest memory,
// in SCRDUMP.COM's layout (Ctrl-Break checking unknown: 0).
std::string screen_bytes(QemuMonitor& monitor, const std::string& scratch_file) {
  // Colour text memory: 80 columns * 25 rows * 2 bytes, character and attribute, make 4000.
  std::string cells = monitor.memory(0xB8000, 4000, scratch_file);
  const std::string bios = monitor.memory(0x400, 0x100, scratch_file);
  // A short read gives an empty string rather than a dump with shifted fields.
  if (cells.size() != 4000 || bios.size() != 0x100) return {};
  cells += bios[0x51];  // row of page 0's cursor
  cells += bios[0x50];  // its column
  // Head and tail of the BIOS keyboard buffer (41Ah and 41Ch): equal means empty and gives 0,
  // different means a key is waiting and gives 1.
  cells += bios.substr(0x1A, 2) == bios.substr(0x1C, 2) ? '\0' : '\1';
  cells += '\0';
  return cells;
}

// The rows of a screen that hold something, for a failure message.
std::string screen_text(const ScreenDump& screen) {
  std::string text;
  for (int row = 1; screen.valid && row <= 25; ++row) {
    if (!screen.text(row).empty()) text += std::to_string(row) + ": " + screen.text(row) + "\n";
  }
  return text + "cursor at row " + std::to_string(screen.cursor_row) + " column " +
         std::to_string(screen.cursor_column) + "\n";
}

// Owns one child process from its start until it is reaped. status_ stays empty until then, and
// running() tests it so that the pid is not signalled or waited for afterwards, when the system
// may have given it to another process. Copies are ruled out because two owners would end the same
// child.
class Machine {
 public:
  Machine(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C"};
    std::vector<char*> c_argv = c_strings(arguments);
    std::vector<char*> c_environment = c_strings(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Has to follow the opening of descriptor 1: standard error then shares the log, which run()
    // quotes when QEMU ends with an unexpected status.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, c_argv[0], &actions, nullptr, c_argv.data(), c_environment.data()) !=
        0) {
      // The pid is unspecified after a failed spawn. With -1, started() is false and running()
      // keeps the value from kill(), where it would address every process the user may signal.
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Machine() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      wait_for_child(pid_);
    }
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  bool started() const { return pid_ > 0; }
  bool running() const { return pid_ > 0 && !status_; }
  // Whether it has ended, without waiting.
  bool ended() {
    if (!running()) return true;
    int status = 0;
    // WNOHANG returns 0 while the child still runs, which leaves status_ empty; the pid comes back
    // once, when the child is reaped.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = exit_status_of(status);
    return !running();
  }
  void kill() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    // Waits for the real end, so that the disk image is no longer in use when run() copies from
    // it.
    if (std::optional<int> status = wait_for_child(pid_)) status_ = exit_status_of(*status);
  }
  std::optional<int> status() const { return status_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace

bool MsdosSession::available() { return missing().empty(); }

std::string MsdosSession::missing() {
  if (environment_value("KVL_DOS_BUILD").empty()) return "KVL_DOS_BUILD not set";
  // The empty name is tested first: with it the path would be /boot.img in the host's root.
  if (genuine_dos().empty() || !std::filesystem::exists(genuine_dos() + "/boot.img")) {
    return "no " + dos_name() + " here (" + genuine_dos() +
           "/boot.img is missing): the tests on it are skipped";
  }
  return {};
}

std::string MsdosSession::dos_name() {
  const std::string name = environment_value("KVL_GENUINE_DOS");
  return name.empty() ? "MS-DOS 4.00" : name;
}

// Goes by the name alone, so an unset KVL_GENUINE_DOS counts as MS-DOS. run() chooses the disk
// controller by it.
bool MsdosSession::freedos() { return dos_name().starts_with("FreeDOS"); }

std::string MsdosSession::kvl_com() { return environment_value("KVL_DOS_BUILD") + "/KVL.COM"; }

std::string MsdosSession::test_program(const std::string& name) {
  return environment_value("KVL_DOS_TEST_PROGRAMS") + "/" + name;
}

std::string MsdosSession::dos_file(const std::string& name) {
  return genuine_dos() + "/bin/" + name;
}

// Copies into the host folder, so it has to come before run() makes the image. Other programs,
// such as SPY.COM, are copied in by the tests that use them.
void MsdosSession::install() const {
  copy_in(kvl_com(), "KVL.COM");
  for (const char* program : {"STANDIN.COM", "SCRDUMP.COM", "KEYSTUF.COM", "SETRO.COM", "BREAK.COM",
                              "VECDUMP.COM", "MARK.COM"}) {
    copy_in(test_program(program), program);
  }
}

// Reads the scratch folder, where the "dump" action writes; dump() reads drive C:'s files instead.
ScreenDump MsdosSession::host_dump(const std::string& name) const {
  return parse_screen_dump(scratch().read(name));
}

void MsdosSession::run(const std::string& batch, std::chrono::seconds timeout) {
  write("RUN.BAT", dos_lines("C:\ncd \\\n" + batch));
  std::string error;
  ASSERT_TRUE(DiskImage::make_hard_disk(scratch() / "hd.img", disk_, error)) << error;
  ASSERT_TRUE(disk_.copy_on(root(), error)) << error;

  const std::string debug_log = scratch() / "debugcon.log";
  // Creates the log empty before QEMU starts: the loop's stream opens it once, and must find a
  // file there without an earlier run's signals.
  std::ofstream(debug_log).close();
  const std::string socket = scratch() / "qmp.sock";
  // The guest's clock counts instructions (64 ns each, idle time skipped):
  // "sleep" at a MARK waits for emulated time, which a loaded host does not
  // stretch.
  std::vector<std::string> argv = {
      "qemu-system-i386",
      "-icount",
      "shift=6,sleep=off",
      "-display",
      "none",
      "-m",
      "16",
      "-cpu",
      "486",
      "-net",
      "none",
      "-boot",
      "a",
      "-drive",
      "if=floppy,index=0,format=raw,snapshot=on,file=" + genuine_dos() + "/boot.img"};
  // Empty is a drive without a disk, "none" adds no drive, and anything else is an image path.
  // That image has no snapshot=on, unlike the boot floppy, so the guest's writes reach it.
  if (drive_b_.empty()) {
    argv.insert(argv.end(), {"-drive", "if=floppy,index=1"});
  } else if (drive_b_ != "none") {
    argv.insert(argv.end(), {"-drive", "if=floppy,index=1,format=raw,file=" + drive_b_});
  }
  if (freedos()) {
    // FreeDOS resets the hard disk through the BIOS as it boots: on QEMU's
    // IDE controller that reset now and then ends only at the BIOS's 32 s
    // time-out. The same disk on an AHCI controller has no such reset.
    argv.insert(argv.end(), {"-device", "ahci,id=ahci", "-drive",
                             "if=none,id=c,format=raw,file=" + disk_.path(), "-device",
                             "ide-hd,drive=c,bus=ahci.0,cyls=65,heads=16,secs=63"});
  } else {
    argv.insert(argv.end(),
                {"-drive", "if=ide,index=0,media=disk,format=raw,file=" + disk_.path()});
  }
  // wait=off lets the guest boot before the monitor connects. Port E9h feeds the signal log. A
  // byte v written to port F4h ends QEMU with status 2v + 1, so 0 gives the 1 expected below.
  argv.insert(argv.end(), {"-qmp", "unix:" + socket + ",server=on,wait=off", "-debugcon",
                           "file:" + debug_log, "-global", "isa-debugcon.iobase=0xe9", "-device",
                           "isa-debug-exit,iobase=0xf4,iosize=0x04"});

  const auto start = std::chrono::steady_clock::now();
  Machine machine(argv, scratch() / "qemu.log");
  ASSERT_TRUE(machine.started()) << "qemu-system-i386 could not be started";
  QemuMonitor monitor;
  monitor.connect(socket, 10);
  std::ifstream signals(debug_log, std::ios::binary);
  // Starts again at the first list in each run, as marks_ is not emptied.
  std::size_t next_mark = 0;
  bool timed_out = false;
  ScreenDump last_screen;
  const std::string memory_file = scratch() / "memory.bin";
  while (!machine.ended()) {
    if (std::chrono::steady_clock::now() - start > timeout) {
      // Read before the kill, since guest memory goes with the process. The failure is reported
      // after the copying, so the guest's files are kept for a look.
      last_screen = parse_screen_dump(screen_bytes(monitor, memory_file));
      machine.kill();
      timed_out = true;
      break;
    }
    // Clears the end-of-file state left by the last pass; without this, get() would keep failing
    // although QEMU has added bytes.
    signals.clear();
    for (char signal; signals.get(signal);) {
      if (signal == 'S') {  // SNAP waits for the host's key
        monitor.human("sendkey spc");
      } else if ((signal == 'W' || signal == 'M') && next_mark < marks_.size()) {
        // MARK.COM (W) waits for the host's key, sent before the first
        // action that is for the next command; SPY.COM's mark (M) does not.
        bool answered = signal == 'M';
        // Sends one key per MARK at most. With "dump A" then "key ctrl-c", the dump is made while
        // MARK still waits, then the blank releases it, then Ctrl-C goes to the next command.
        const auto answer = [&] {
          if (!answered) monitor.human("sendkey spc");
          answered = true;
        };
        for (const std::string& action : marks_[next_mark]) {
          const std::string verb = action.substr(0, action.find(' '));
          // Splits at the first blank, so later ones stay in the argument: "until Insert diskette"
          // waits for "Insert diskette".
          const std::string argument = action.substr(action.find(' ') + 1);
          if (verb == "sleep" || verb == "key" || verb == "until") answer();
          if (verb == "sleep") {
            const auto from = guest_ticks(monitor, memory_file);
            // 1.5 seconds make 27.3 ticks, so the wait ends when 28 have passed. It also ends when
            // the clock can't be read.
            const double ticks = std::stod(argument) * 18.2065;
            while (from && !machine.ended() && std::chrono::steady_clock::now() - start < timeout) {
              const auto now = guest_ticks(monitor, memory_file);
              if (!now || *now - *from >= ticks) break;
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
          } else if (verb == "key") {
            monitor.human("sendkey " + argument);
          } else if (verb == "monitor") {
            monitor.human(argument);
          } else if (verb == "dump") {
            scratch().write(argument, screen_bytes(monitor, memory_file));
          } else if (verb == "until") {
            // Ends at the timeout too, which hands control back to the outer loop to stop the
            // machine.
            while (!machine.ended() && std::chrono::steady_clock::now() - start < timeout &&
                   parse_screen_dump(screen_bytes(monitor, memory_file)).row_of(argument) == 0) {
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
          }
        }
        answer();
        ++next_mark;
      } else if (signal == 'W') {
        // A MARK beyond the last list still gets its key, or the batch would wait there until the
        // timeout.
        monitor.human("sendkey spc");
      }
    }
    if (!prompts_.empty() && monitor.connected()) {
      const std::string bytes = screen_bytes(monitor, memory_file);
      const ScreenDump screen = parse_screen_dump(bytes);
      const auto now = std::chrono::steady_clock::now();
      for (Prompt& prompt : prompts_) {
        if (!waiting_with(screen, prompt.text)) continue;
        // A new screen is kept and answered at once; an unchanged one is answered again after 500
        // ms but not kept twice. The comparison covers the cursor and the key-waiting flag as well
        // as the text.
        if (bytes != prompt.answered_screen) {
          prompt_screens_.push_back(screen);
        } else if (now - prompt.answered_at < std::chrono::milliseconds(500)) {
          continue;
        }
        monitor.human("sendkey " + prompt.key);
        prompt.answered_screen = bytes;
        prompt.answered_at = now;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool copied = disk_.copy_off(root(), error);
  // KVL_MSDOS_KEEP=<folder>: what the session left is copied there.
  if (const std::filesystem::path keep = environment_value("KVL_MSDOS_KEEP"); !keep.empty()) {
    std::filesystem::create_directories(keep);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch().path())) {
      const auto to = keep / std::filesystem::relative(entry.path(), scratch().path());
      if (entry.is_directory()) std::filesystem::create_directories(to);
      // Passes over what copy_file can't copy, such as the monitor's socket.
      if (entry.is_regular_file()) {
        std::filesystem::copy_file(entry.path(), to,
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
  }
  // Comes first because a killed machine fails the status check too, and this message names the
  // cause.
  ASSERT_FALSE(timed_out) << dos_name() << " did not power off within " << timeout.count()
                          << " s; the screen showed:\n"
                          << screen_text(last_screen);
  ASSERT_TRUE(copied) << error;
  EXPECT_EQ(next_mark, marks_.size())
      << "the batch reached fewer MARKs than the host had actions for";
  // QUIT.COM's write to the exit port ends QEMU with status 1.
  ASSERT_EQ(machine.status(), 1) << "QEMU ended otherwise: " << scratch().read("qemu.log");
}

}  // namespace kvl

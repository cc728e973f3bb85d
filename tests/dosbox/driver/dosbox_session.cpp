/*
 * Runs one DOS batch file under a headless DOSBox and waits for it to end. What DOSBox sees as
 * drive C is a host folder: the programs and inputs are put there first, mounts are collected, and
 * run then writes the batch and the settings, starts the emulator as a child process and leaves
 * the results in that folder. Files and mounts therefore have to be in place before run is called.
 */
#include "dosbox_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/spawn.h"

namespace kvl {

namespace {

// Unset and empty come out alike, and no string is built from a null pointer.
std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string config(const std::string& drive_c, const std::vector<std::string>& mounts) {
  std::string text =
      "[sdl]\nfullscreen=false\noutput=surface\n"
      "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
      "[cpu]\ncore=normal\ncycles=max\n"
      "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
      "[dos]\nxms=true\nems=false\numb=false\n"
      "[autoexec]\n";
  // The mount lines belong to [autoexec], so that section has to stay last in the text above.
  // Mounts come before RUN.BAT so that the batch finds its drives, and the closing exit ends
  // DOSBox; without it a run would last until the timeout.
  text += "mount c \"" + drive_c + "\"\n";
  for (const std::string& mount : mounts) text += mount + "\n";
  text += "c:\ncall RUN.BAT\nexit\n";
  return text;
}

}  // namespace

bool DosboxSession::available() { return !environment_value("KVL_DOS_BUILD").empty(); }

std::string DosboxSession::build_file(const std::string& name) {
  return environment_value("KVL_DOS_BUILD") + "/" + name;
}

std::string DosboxSession::kvl_com() { return build_file("KVL.COM"); }

std::string DosboxSession::test_program(const std::string& name) {
  return environment_value("KVL_DOS_TEST_PROGRAMS") + "/" + name;
}

void DosboxSession::install() const {
  copy_in(kvl_com(), "KVL.COM");
  for (const char* program : {"STANDIN.COM", "SCRDUMP.COM", "KEYSTUF.COM", "SETRO.COM", "BREAK.COM",
                              "SPY.COM", "KVLMEM.COM", "BIOSKEYS.COM"}) {
    copy_in(test_program(program), program);
  }
}

void DosboxSession::make_read_only(const std::string& name) const {
  // Replaces the whole mode, giving 0444. The missing owner write bit is also what run looks at
  // when it opens the scratch folder to another user.
  std::filesystem::permissions(host_path(name), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
}

void DosboxSession::mount_floppy(const std::string& image) {
  mounts_.push_back("imgmount a \"" + image + "\" -t floppy");
}

// The folder goes through host_path here, whereas mount_floppy takes the image's host path as
// given.
void DosboxSession::mount_folder(char letter, const std::string& folder) {
  mounts_.push_back(std::string("mount ") + letter + " \"" + host_path(folder) + "\"");
}

void DosboxSession::run(const std::string& batch, std::chrono::seconds timeout) {
  write("RUN.BAT", dos_lines(batch));
  scratch().write("dosbox.conf", config(root(), mounts_));

  // Headless: SDL's dummy drivers; DOSBox's own settings file goes into
  // the scratch folder, not the user's home.
  std::vector<std::string> argv = {"dosbox", "-noconsole", "-conf", scratch() / "dosbox.conf"};
  // Root may write files whatever their mode, so a read-only file would not act as one; DOSBox is
  // run as another user instead.
  if (unprivileged_ && geteuid() == 0) {
    // nobody may write the scratch folder, but not what is read-only.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch().path())) {
      if (entry.is_directory()) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
      } else if ((entry.status().permissions() & std::filesystem::perms::owner_write) !=
                 std::filesystem::perms::none) {
        // The files stay root's, so it is the bits for others that count: 0644 becomes 0777, while
        // 0444 stays as it is.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_all |
                                                       std::filesystem::perms::others_all);
      }
    }
    // The iterator visits what is in the folder, not the folder itself.
    std::filesystem::permissions(scratch().path(), std::filesystem::perms::all);
    argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                          "HOME=" + scratch().path(), "PATH=/usr/bin:/bin"};
  // Made once argv is final, after any setpriv prefix.
  std::vector<char*> c_argv = c_strings(argv);
  std::vector<char*> c_environment = c_strings(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string log = scratch() / "dosbox.log";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after descriptor 1 is opened, so errors land in the same log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, c_argv.data(), c_environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0) << "dosbox could not be started";
  bool timed_out = false;
  wait_for_child_until(pid, start + timeout, timed_out);
  seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // KVL_DOSBOX_KEEP=<folder>: what the run left is copied there, to look at.
  if (const std::string keep = environment_value("KVL_DOSBOX_KEEP"); !keep.empty()) {
    std::filesystem::copy(scratch().path(), keep,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  // Checked after the copy, so a run that timed out can be looked at too.
  ASSERT_FALSE(timed_out) << "DOSBox did not end within " << timeout.count() << " s";
}

}  // namespace kvl

#include "platform/posix/exit_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace kvl {

namespace {

// Written from the handler with write(2), so it is a fixed buffer.
char g_reset[256];
std::size_t g_reset_size = 0;
termios g_input_settings;
int g_input_descriptor = -1;
volatile sig_atomic_t g_input_changed = 0;

extern "C" void end_on_signal(int signal_number) {
  if (g_input_changed) ::tcsetattr(g_input_descriptor, TCSANOW, &g_input_settings);
  if (g_reset_size > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, g_reset, g_reset_size);
    (void)ignored;
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void restore_input_settings_on_exit(int descriptor, const termios* settings) {
  g_input_changed = 0;
  if (!settings) return;
  g_input_descriptor = descriptor;
  g_input_settings = *settings;
  g_input_changed = 1;
}

void install_exit_signals(const std::string& terminal_reset) {
  g_reset_size = terminal_reset.size() < sizeof g_reset ? terminal_reset.size() : 0;
  std::memcpy(g_reset, terminal_reset.data(), g_reset_size);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  struct sigaction end {};
  end.sa_handler = end_on_signal;
  sigemptyset(&end.sa_mask);
  sigaction(SIGINT, &end, nullptr);
  sigaction(SIGTERM, &end, nullptr);
}

}  // namespace kvl

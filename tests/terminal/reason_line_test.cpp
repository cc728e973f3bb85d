// The reason line on a terminal: standard error gets it whenever it is not
// the terminal that shows the screen. With standard output in a file or
// closed, no terminal shows the screen, so the terminal standard error is
// on does; with both on the terminal, the failure screen alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "terminal/pty_terminal.h"

namespace kvl {
namespace {

// The rows of the screen that hold `text`.
int rows_holding(const ScreenShot& screen, const std::string& text) {
  int rows = 0;
  for (int row = 1; row <= ScreenShot::kRows; ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) ++rows;
  }
  return rows;
}

TEST(KvlReasonLine, OnTheTerminalWhenTheScreenIsNotThere) {
  TempDir work;
  work.mkdir("DATA");
  for (int i = 0; i < 1001; ++i) work.write("DATA/F" + std::to_string(1000 + i) + ".ZIP", "x");
  const std::string kvl = KVL_BINARY;
  const std::string failure = "kvl: File not found (0000:0013)";
  const std::string limit = "kvl: the list holds the first 1000 entries of the listing";
  const struct {
    const char* name;
    std::string command;
    int status;
    std::string line;
    int shown;
  } cases[] = {
      {"output_to_a_file", "exec '" + kvl + "' NOPE >out.txt", 1, failure, 1},
      {"output_closed", "exec '" + kvl + "' NOPE >&-", 1, failure, 1},
      {"both_on_the_terminal", "exec '" + kvl + "' NOPE", 1, failure, 0},
      {"limit_with_output_to_a_file", "exec '" + kvl + "' DATA >out.txt", 3, limit, 1},
      {"limit_on_the_terminal", "exec '" + kvl + "' DATA", 3, limit, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRequest request;
    request.argv = {"/bin/sh", "-c", c.command};
    request.directory = work.path();
    const TerminalRun run = run_in_terminal(request);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(rows_holding(run.screen, c.line), c.shown) << run.screen.dump();
  }
}

// A second terminal, its master end read here.
class OtherTerminal {
 public:
  OtherTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
      name_ = ::ptsname(master_);
      ::fcntl(master_, F_SETFL, O_NONBLOCK);
    }
  }
  ~OtherTerminal() {
    if (master_ >= 0) ::close(master_);
  }
  OtherTerminal(const OtherTerminal&) = delete;
  OtherTerminal& operator=(const OtherTerminal&) = delete;

  const std::string& name() const { return name_; }
  // What was written to it so far.
  std::string shown() const {
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(master_, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
  }

 private:
  int master_ = -1;
  std::string name_;
};

// Standard error on a terminal of its own is not the screen: it gets the
// line, and the screen's terminal does not.
TEST(KvlReasonLine, OnAnotherTerminalThanTheScreens) {
  OtherTerminal other;
  ASSERT_FALSE(other.name().empty()) << "no second pseudo-terminal";
  TempDir work;
  TerminalRequest request;
  request.argv = {"/bin/sh", "-c", "exec '" + std::string(KVL_BINARY) + "' NOPE 2>" + other.name()};
  request.directory = work.path();
  const TerminalRun run = run_in_terminal(request);
  EXPECT_EQ(run.exit_status, 1);
  const std::string line = "kvl: File not found (0000:0013)";
  EXPECT_EQ(rows_holding(run.screen, line), 0) << run.screen.dump();
  EXPECT_NE(other.shown().find(line), std::string::npos);
}

}  // namespace
}  // namespace kvl

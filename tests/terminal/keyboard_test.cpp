// kvl and the keyboard: keys typed ahead belong to whatever runs after kvl,
// and kvl asks the terminal where the cursor is only after an interpreter
// that may have written to it, only while it draws on that terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "terminal/pty_terminal.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

class KvlKeyboard : public ::testing::Test {
 protected:
  KvlKeyboard() {
    work_.mkdir("DATA");
    work_.write("DATA/A.ZIP", "x");
    work_.write("listing", "A        ZIP         1 05-17-94   9:03a\r\n");
  }

  // COMSPEC for an interpreter that writes a line to the terminal.
  std::string chatty_interpreter() {
    work_.write_executable("interp.sh", "#!/bin/sh\nprintf 'child\\n'\ncat listing >DIRS.LST\n");
    return "COMSPEC=" + (work_ / "interp.sh");
  }

  TerminalRun run(const std::vector<std::string>& argv, std::vector<std::string> environment,
                  const std::string& typed_ahead = "", int rows = 25, int columns = 80) {
    TerminalRequest request;
    request.argv = argv;
    request.environment = std::move(environment);
    request.directory = work_.path();
    request.typed_ahead = typed_ahead;
    request.rows = rows;
    request.columns = columns;
    request.timeout = std::chrono::seconds(3);
    TerminalRun run = run_in_terminal(request);
    EXPECT_FALSE(run.timed_out);
    return run;
  }

  TempDir work_;
};

bool shows(const ScreenShot& screen, const std::string& text) {
  for (int row = 1; row <= ScreenShot::kRows; ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(KvlKeyboard, TypedAheadKeysAreThereForTheNextReader) {
  // A shell runs kvl, then reads a line: the one typed before kvl started.
  const std::string script =
      std::string(KVL_BINARY) + " data; read line; printf '[%s]\\n' \"$line\"";
  for (bool own_interpreter : {true, false}) {
    SCOPED_TRACE(own_interpreter ? "kvlcmd" : "an interpreter that writes to the terminal");
    std::vector<std::string> environment;
    if (!own_interpreter) environment.push_back(chatty_interpreter());
    TerminalRun after = run({"/bin/sh", "-c", script}, environment, "typed ahead\n");
    EXPECT_EQ(after.exit_status, 0);
    EXPECT_TRUE(shows(after.screen, "[typed ahead]")) << after.screen.dump();
    EXPECT_TRUE(shows(after.screen, "Done processing, file saved as --> DIRS.KVL"));
    EXPECT_EQ(after.cursor_queries, 0);
  }
}

TEST_F(KvlKeyboard, TheCursorIsAskedForOnlyWhereKvlDrawsAfterAnotherInterpreter) {
  const std::string kvl = KVL_BINARY;
  const struct {
    const char* what;
    std::vector<std::string> argv;
    const char* term;
    int columns;
    bool chatty;
    int queries;
  } cases[] = {
      {"drawing, after an interpreter that writes",
       {kvl, "data"},
       "TERM=xterm-256color",
       80,
       true,
       1},
      {"after kvlcmd", {kvl, "data"}, "TERM=xterm-256color", 80, false, 0},
      {"dumb terminal", {kvl, "data"}, "TERM=dumb", 80, true, 0},
      {"79 columns", {kvl, "data"}, "TERM=xterm-256color", 79, true, 0},
      // A job in the background may not take the terminal's input.
      {"in the background",
       {"/bin/sh", "-c", "set -m; " + kvl + " data & wait $!"},
       "TERM=xterm-256color",
       80,
       true,
       0},
      {"output redirected",
       {"/bin/sh", "-c", "exec " + kvl + " data >out"},
       "TERM=xterm-256color",
       80,
       true,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> environment = {c.term};
    if (c.chatty) environment.push_back(chatty_interpreter());
    TerminalRun done = run(c.argv, environment, "", 25, c.columns);
    EXPECT_EQ(done.exit_status, 0);
    EXPECT_EQ(done.cursor_queries, c.queries);
  }
}

}  // namespace
}  // namespace kvl

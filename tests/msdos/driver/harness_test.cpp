// The session itself: what the host does at MARK (wait for a text, look at
// the screen, send keys) reaches DOS while the next command runs.

#include <gtest/gtest.h>

#include "msdos_session.h"

namespace kvl {
namespace {

TEST(Harness, AtAMarkTheHostLooksAtTheScreenAndAnswersPause) {
  if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
  MsdosSession session;
  session.install();
  session.at_mark({"until Press any key", "dump PAUSE.DMP", "key ret"});
  session.run("C:\\MARK\nPAUSE\nECHO PAUSED >C:\\AFTER.TXT\n", std::chrono::seconds(20));
  const ScreenDump shown = session.host_dump("PAUSE.DMP");
  ASSERT_TRUE(shown.valid);
  const int row = shown.row_of("Press any key to continue");
  EXPECT_GT(row, 0) << shown.text(shown.cursor_row);
  EXPECT_EQ(session.read("AFTER.TXT"), "PAUSED \r\n");
}

}  // namespace
}  // namespace kvl

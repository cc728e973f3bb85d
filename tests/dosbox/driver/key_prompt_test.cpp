// The last-resort end on the console: a failure in a pass, then a full
// disk while the end step writes the list file's pending lines. The key
// prompt comes, and a key stuffed into the BIOS keyboard buffer after the
// prompt's pause answers it; a key typed ahead of the prompt is discarded.

#include <gtest/gtest.h>

#include "dosbox_session.h"
#include "full_disk.h"
#include "screen_dump.h"

namespace kvl {
namespace {

TEST(KeyPrompt, AnsweredByAStuffedKey) {
  if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
  DosboxSession session;
  session.install();
  write_full_disk_image(session.host_path("FULL.IMG"));
  session.mount_floppy(session.host_path("FULL.IMG"));
  session.run(
      "@echo off\nset COMSPEC=C:\\STANDIN.COM\nA:\n"
      // Typed ahead: discarded. Then a key a second and a half later.
      "C:\\KEYSTUF.COM 0 A\nC:\\KEYSTUF.COM 27 X\n" +
      with_status("C:\\KVL.COM A:", "C:\\KP.ST") +
      // Past the time of the stuffed key: had the typed-ahead key answered
      // the prompt, the stuffed one would be waiting now.
      "C:\\KEYSTUF.COM W30\n"
      "C:\\SCRDUMP.COM C:\\KP.DMP\nC:\nset COMSPEC=Z:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "KP.ST"), "1");
  const ScreenDump shown = parse_screen_dump(session.read("KP.DMP"));
  ASSERT_TRUE(shown.valid);
  // The failure screen, then below it the message and the prompt.
  EXPECT_EQ(shown.text(10), "KVL Error --> A:  :  Does not exist or is misspelled.");
  EXPECT_EQ(shown.text(12), "Disk full in line 400 of module KVL      at address 0000:0102");
  EXPECT_EQ(shown.text(14), "Hit any key to return to system");
  EXPECT_EQ(shown.cursor_row, 15);
  EXPECT_FALSE(shown.key_waiting) << "the typed-ahead key was read, or the stuffed one left";
}

}  // namespace
}  // namespace kvl

// The DOS user's documents tried on the genuine MS-DOS 4.00
// (dos_documents.h): its COMMAND.COM, unlike DOSBox's, keeps the blank
// before a redirection in the command tail, which a batch example must
// not have.

#include <gtest/gtest.h>

#include "dos_documents.h"
#include "msdos_session.h"

namespace kvl {
namespace {

TEST(Documents, DosExamplesRunAsShown) {
  if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
  documents::run_dos_examples<MsdosSession>();
}

}  // namespace
}  // namespace kvl

// The DOS user's documents tried under DOSBox (dos_documents.h), and the
// manual's size of KVL.COM checked against the program.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "dos_documents.h"
#include "dosbox_session.h"

namespace kvl {
namespace {

TEST(Documents, DosExamplesRunAsShown) {
  if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
  documents::run_dos_examples<DosboxSession>();
}

// "The program is about N KiB": N is KVL.COM's size in KiB, rounded.
TEST(Documents, TheManualGivesTheProgramsSize) {
  if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
  std::smatch match;
  const std::string page = documents::source_text("man/kvl.1.in");
  ASSERT_TRUE(std::regex_search(page, match, std::regex(R"(The program is about (\d+) KiB)")));
  const auto size = std::filesystem::file_size(DosboxSession::kvl_com());
  EXPECT_EQ(std::stoul(match[1].str()), (size + 512) / 1024) << size << " bytes";
}

}  // namespace
}  // namespace kvl

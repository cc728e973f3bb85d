#include "platform/dos_error_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kvl {
namespace {

// Kinds compared by their standard texts: what a user reads.
struct Code {
  std::uint8_t code;
  std::string_view text;
};

// INT 24h's codes: write-protected, unknown unit, not ready, unknown
// command, CRC, bad request, seek, unknown medium, sector not found, out of
// paper, write fault, read fault, general failure.
TEST(DosErrorCodes, EachDiskErrorHasItsKind) {
  const Code table[] = {
      {0x00, "Permission denied"}, {0x01, "Device unavailable"}, {0x02, "Disk not ready"},
      {0x03, "Device I/O error"},  {0x04, "Device I/O error"},   {0x05, "Device I/O error"},
      {0x06, "Device I/O error"},  {0x07, "Disk-media error"},   {0x08, "Device I/O error"},
      {0x09, "Device I/O error"},  {0x0A, "Device fault"},       {0x0B, "Device I/O error"},
      {0x0C, "Device I/O error"},  {0x0F, "Device I/O error"},   {0xFF, "Device I/O error"},
  };
  for (const Code& c : table) {
    EXPECT_EQ(failure_text(kind_of_disk_error(c.code)), c.text) << "INT 24h code " << +c.code;
  }
}

// INT 21h's codes; those without a kind of their own (too many open files,
// invalid handle, no more files, ...) are the general access error.
TEST(DosErrorCodes, EachCallErrorHasItsKind) {
  const Code table[] = {
      {0x01, "Path/File access error"},  // invalid function
      {0x02, "File not found"},
      {0x03, "Path not found"},
      {0x04, "Too many open files"},
      {0x05, "Permission denied"},       // access denied
      {0x06, "Path/File access error"},  // invalid handle
      {0x08, "Not enough memory"},
      {0x0F, "Device unavailable"},      // invalid drive
      {0x12, "Path/File access error"},  // no more files
      {0x13, "Permission denied"},       // write-protected
      {0x14, "Path/File access error"},  // unknown unit
      {0x15, "Disk not ready"},
      {0x17, "Device I/O error"},   // CRC
      {0x19, "Device I/O error"},   // seek
      {0x1A, "Disk-media error"},   // unknown medium
      {0x1B, "Device I/O error"},   // sector not found
      {0x1D, "Device fault"},       // write fault
      {0x1E, "Device I/O error"},   // read fault
      {0x1F, "Device I/O error"},   // general failure
      {0x20, "Permission denied"},  // sharing violation
      {0x21, "Permission denied"},  // lock violation
      {0x27, "Disk full"},
      {0x50, "Path/File access error"},  // file exists
  };
  for (const Code& c : table) {
    EXPECT_EQ(failure_text(kind_of_dos_error(c.code, std::nullopt)), c.text)
        << "DOS error " << +c.code;
    // A disk error kept by the handler tells only error 53h.
    EXPECT_EQ(failure_text(kind_of_dos_error(c.code, std::uint8_t{0x00})), c.text)
        << "DOS error " << +c.code << " after a disk error";
  }
}

// Error 53h: the INT 24h handler failed the call; the code it kept tells
// the kind, and without one it is a device error.
TEST(DosErrorCodes, AFailedDiskErrorTakesTheKeptCodesKind) {
  const Code table[] = {
      {0x00, "Permission denied"}, {0x01, "Device unavailable"}, {0x02, "Disk not ready"},
      {0x07, "Disk-media error"},  {0x0A, "Device fault"},       {0x0C, "Device I/O error"},
  };
  for (const Code& c : table) {
    EXPECT_EQ(failure_text(kind_of_dos_error(0x53, c.code)), c.text) << "kept " << +c.code;
  }
  EXPECT_EQ(failure_text(kind_of_dos_error(0x53, std::nullopt)), "Device I/O error");
}

// A listing that is not there is no failure of the delete before the
// interpreter: that is told by its place, and only "not found" has it.
TEST(DosErrorCodes, OnlyANotFoundDeleteHasThePlaceOfNoFile) {
  const struct {
    std::uint16_t code;
    std::optional<std::uint8_t> disk_error;
    std::string_view text;
    RaisePosition position;
  } table[] = {
      {0x02, std::nullopt, "File not found", RaisePosition::DeleteNotFound},
      {0x03, std::nullopt, "Path not found", RaisePosition::DeleteError},
      {0x05, std::nullopt, "Permission denied", RaisePosition::DeleteError},
      {0x53, std::uint8_t{0x00}, "Permission denied", RaisePosition::DeleteError},
      {0x53, std::uint8_t{0x02}, "Disk not ready", RaisePosition::DeleteError},
  };
  for (const auto& c : table) {
    const Failure failure = delete_failure(c.code, c.disk_error);
    EXPECT_EQ(failure_text(failure.kind()), c.text) << "DOS error " << c.code;
    EXPECT_EQ(failure.position(), c.position) << "DOS error " << c.code;
  }
}

}  // namespace
}  // namespace kvl

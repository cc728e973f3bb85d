/*
 * Builds a partitioned hard-disk image on the host and moves files on and off FAT volumes inside
 * image files by running mkfs.fat and mtools. A disk is just an image path plus the byte offset of
 * its volume, and the copy and attribute calls pass both to mtools. make_hard_disk has to succeed
 * before files are copied onto a hard disk, since it writes the partition table and the file
 * system.
 */
#include "hard_disk.h"

#include <filesystem>
#include <fstream>

#include "support/spawn.h"

namespace kvl {

namespace {

constexpr unsigned kCylinders = 65;
constexpr unsigned kHeads = 16;
constexpr unsigned kSectors = 63;
// 65 x 16 x 63 = 65,520 sectors, below the 65,536 at which a type 04h partition no longer fits.
constexpr unsigned kTotal = kCylinders * kHeads * kSectors;
constexpr unsigned kStart = kSectors;  // the partition's first sector
constexpr unsigned kSectorSize = 512;

// mtools on the volume, never asking (no drive letters configured).
Outcome mtools(std::vector<std::string> argv, const std::string& image, unsigned long offset) {
  // The image option goes right after the program name, so argv must not be empty. The hard disk's
  // volume becomes "path@@32256" (63 x 512).
  argv.insert(argv.begin() + 1, {"-i", offset ? image + "@@" + std::to_string(offset) : image});
  return run_captured(argv, "/", {"PATH=/usr/bin:/bin", "LANG=C", "MTOOLS_SKIP_CHECK=1"});
}

// Packs head, sector and cylinder as a partition entry stores them: sectors count from 1, and the
// cylinder's top two bits share the sector byte. Sector 63 gives 1, 1, 0; the last one, 65,519,
// gives head 15, sector 63, cylinder 64.
std::string chs(unsigned lba) {
  const unsigned cylinder = lba / (kHeads * kSectors);
  const unsigned head = lba / kSectors % kHeads;
  const unsigned sector = lba % kSectors + 1;
  return {static_cast<char>(head), static_cast<char>(((cylinder >> 2) & 0xC0) | sector),
          static_cast<char>(cylinder & 0xFF)};
}

std::string little_endian32(unsigned value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

}  // namespace

bool DiskImage::make_hard_disk(const std::string& path, DiskImage& disk, std::string& error) {
  disk = DiskImage(path, kStart * kSectorSize);
  const unsigned size = kTotal - kStart;
  std::string mbr(kSectorSize, '\0');
  const std::string entry = "\x80" + chs(kStart) + "\x04" + chs(kStart + size - 1) +
                            little_endian32(kStart) + little_endian32(size);
  // The entry is exactly 16 bytes, so the sector keeps its 512 bytes.
  mbr.replace(446, entry.size(), entry);
  mbr[510] = '\x55';
  mbr[511] = '\xAA';
  {
    // The inner scope closes the stream, so the MBR is in the file before it is extended.
    std::ofstream out(path, std::ios::binary);
    out << mbr;
  }
  std::filesystem::resize_file(path, std::uintmax_t{kTotal} * kSectorSize);
  // -a: without it mkfs.fat reserves 4 sectors and DOS 4 sees an empty root.
  const Outcome made = run_captured({"/usr/sbin/mkfs.fat",
                                     "-a",
                                     "-F",
                                     "16",
                                     "-R",
                                     "1",
                                     "-f",
                                     "2",
                                     "-r",
                                     "512",
                                     "-M",
                                     "0xF8",
                                     "-h",
                                     std::to_string(kStart),
                                     "-g",
                                     "16/63",
                                     "--offset",
                                     std::to_string(kStart),
                                     "-i",
                                     "20260101",
                                     path,
                                     std::to_string(size / 2)},
                                    "/");
  if (made.status != 0) {
    error = "mkfs.fat failed: " + made.output;
    return false;
  }
  // Opened for both reading and writing so that the new file system isn't truncated. The name goes
  // in after mkfs.fat, which writes its own boot sector, and past the 3-byte jump.
  std::fstream image(path, std::ios::binary | std::ios::in | std::ios::out);
  image.seekp(kStart * kSectorSize + 3);
  image << "MSDOS4.0";
  return true;
}

bool DiskImage::copy_on(const std::string& folder, std::string& error) const {
  std::vector<std::string> argv = {"/usr/bin/mcopy", "-s", "-m", "-o"};
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    argv.push_back(entry.path());
  // Only the program and its three options: an empty folder counts as copied.
  if (argv.size() == 4) return true;
  argv.push_back("::");
  const Outcome copied = mtools(argv, path_, offset_);
  if (copied.status != 0) error = "mcopy onto C: failed: " + copied.output;
  return copied.status == 0;
}

bool DiskImage::copy_off(const std::string& folder, std::string& error) const {
  // Files deleted on the volume must not linger from an earlier copy.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const Outcome copied =
      mtools({"/usr/bin/mcopy", "-s", "-n", "-m", "::*", folder + "/"}, path_, offset_);
  if (copied.status != 0) error = "mcopy from C: failed: " + copied.output;
  return copied.status == 0;
}

std::string DiskImage::attributes(const std::string& dos_name) const {
  const Outcome shown = mtools({"/usr/bin/mattrib", "::" + dos_name}, path_, offset_);
  if (shown.status != 0) return {};
  // "  A  R      ::/DIRS.KVL": the letters before the name.
  const std::string head = shown.output.substr(0, shown.output.find("::"));
  // Stays empty for a file with no attribute set, too.
  std::string letters;
  for (char c : head) {
    if (c != ' ') letters += c;
  }
  return letters;
}

}  // namespace kvl

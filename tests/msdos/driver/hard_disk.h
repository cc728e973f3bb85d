#pragma once
// The disks of a genuine-DOS session as host image files, their files put
// on and taken off with mtools. Drive C: is a 32 MiB hard disk that MS-DOS
// 4.00 accepts: an MBR with one FAT16 partition of type 04h at sector 63,
// 65 cylinders x 16 heads x 63 sectors, one reserved sector, and the volume
// boot record's OEM name "MSDOS4.0", without which its IO.SYS does not
// trust the BPB.

#include <string>

namespace kvl {

class DiskImage {
 public:
  DiskImage() = default;
  // A FAT volume `offset` bytes into the image file (0 for a floppy).
  DiskImage(std::string path, unsigned long offset) : path_(std::move(path)), offset_(offset) {}

  // Makes drive C:'s image at `path`; false (with `error` said) when
  // mkfs.fat fails.
  static bool make_hard_disk(const std::string& path, DiskImage& disk, std::string& error);

  // Everything in `folder` onto the root, and everything back into it
  // (which is emptied first); false when mtools fails.
  bool copy_on(const std::string& folder, std::string& error) const;
  bool copy_off(const std::string& folder, std::string& error) const;
  // mattrib's letters for one file ("A", "R", "AR"...), blanks dropped;
  // empty when there is no such file.
  std::string attributes(const std::string& dos_name) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  unsigned long offset_ = 0;
};

}  // namespace kvl

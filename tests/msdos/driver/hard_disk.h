#pragma once
// Drive C: of a genuine-DOS session: a 32 MiB hard disk image that MS-DOS
// 4.00 accepts (an MBR with one FAT16 partition of type 04h at sector 63,
// 65 cylinders x 16 heads x 63 sectors; one reserved sector; the volume
// boot record's OEM name "MSDOS4.0", without which its IO.SYS does not
// trust the BPB), and the files put on and taken off it with mtools.

#include <string>

namespace kvl {

class HardDisk {
 public:
  // Makes the image; false (with `error` said) when mkfs.fat fails.
  bool make(const std::string& path, std::string& error);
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
};

}  // namespace kvl

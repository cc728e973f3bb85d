#pragma once
// A 360 KiB FAT12 floppy image, made on the host, with given files (and
// directories) in its root and a filler file that leaves just so many clusters (1 KiB each)
// free: a disk that fills up while a run writes to it.

#include <cstdint>
#include <string>
#include <vector>

namespace kvl {

struct ImageFile {
  std::string name;  // 8.3, upper case: "LISTING.IN"
  std::string content;
  bool read_only = false;
  // Another attribute than 20h (21h when read-only); with 10h it is an
  // empty directory, its "." and ".." in one cluster.
  std::uint8_t attribute = 0;
};

void write_fat_image(const std::string& path, const std::vector<ImageFile>& files,
                     unsigned free_clusters);

}  // namespace kvl

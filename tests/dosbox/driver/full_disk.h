#pragma once
// A floppy image for A: that fills up while a run writes DIRS.KVL: the
// stand-in's crafted listing holds 104 ARJ entries and blanks after the
// last line, so the first pass fails reading past the end. Its path lines
// ("A:FILE0000.ARJ", 16 bytes with CR LF) go out as 1,024 bytes (the first
// write, when 1 KiB is pending) and 640 at the end step; the disk leaves
// DIRS.KVL one cluster (1 KiB), so the end step's write finds the disk
// full: the last-resort message. A drive left with less than a cluster
// after the listing fails the run before the passes.

#include <string>

#include "fat_image.h"

namespace kvl {

inline std::string arj_listing(int entries) {
  std::string listing;
  for (int n = 0; n < entries; ++n) {
    listing += "FILE" + std::to_string(10000 + n).substr(1) + " ARJ        1 12-24-26   9:00p\r\n";
  }
  return listing;
}

inline const std::string kFullDiskListing = arj_listing(104) + "   ";
inline constexpr std::size_t kFullDiskListRoom = 1024;

// Clusters for DIRS.LST (4,163 bytes: 5), the stand-in's TAIL.BIN (1) and
// DIRS.KVL (1).
inline constexpr unsigned kListingClusters = 5 + 1;
inline void write_full_disk_image(const std::string& path) {
  write_fat_image(path, {{"LISTING.IN", kFullDiskListing}}, kListingClusters + 1);
}

}  // namespace kvl

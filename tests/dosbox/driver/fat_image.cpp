/*
 * Builds a whole FAT12 disk in one string and writes it out at the end: boot sector, two FAT
 * copies, root directory, data. The files lie one after another from cluster 2, the first data
 * cluster, so a single pass can fill directory entry, FAT chain and data together. The filler's
 * size comes from the clusters the other files need, so these are counted before anything is
 * placed.
 */
#include "fat_image.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace kvl {

namespace {

constexpr unsigned kSectorSize = 512;
constexpr unsigned kSectors = 720;
constexpr unsigned kSectorsPerCluster = 2;
constexpr unsigned kClusterSize = kSectorSize * kSectorsPerCluster;
constexpr unsigned kFatSectors = 2;
constexpr unsigned kRootEntries = 112;
constexpr unsigned kRootSectors = kRootEntries * 32 / kSectorSize;
// The root takes 112 * 32 / 512 = 7 sectors, so data starts at sector 1 + 4 + 7 = 12 and (720 -
// 12) / 2 = 354 clusters remain.
constexpr unsigned kDataStart = 1 + 2 * kFatSectors + kRootSectors;
constexpr unsigned kClusters = (kSectors - kDataStart) / kSectorsPerCluster;

void put16(std::string& image, std::size_t at, unsigned value) {
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& image, std::size_t at, std::uint32_t value) {
  put16(image, at, value & 0xFFFF);
  put16(image, at + 2, value >> 16);
}

// Two 12-bit entries share three bytes, so a write must keep the neighbour's 4 bits. Cluster 3
// starts at byte 9 / 2 = 4 and, being odd, takes the upper 12 bits of the pair; an even cluster
// takes the lower 12. Both FAT copies get the same value, which must fit in 12 bits.
void set_fat(std::string& image, unsigned cluster, unsigned value) {
  for (unsigned copy = 0; copy < 2; ++copy) {
    const std::size_t fat = (1 + copy * kFatSectors) * kSectorSize;
    const std::size_t at = fat + cluster * 3 / 2;
    unsigned pair =
        static_cast<unsigned char>(image[at]) | (static_cast<unsigned char>(image[at + 1]) << 8);
    if (cluster % 2 == 0) {
      pair = (pair & 0xF000) | value;
    } else {
      pair = (pair & 0x000F) | (value << 4);
    }
    put16(image, at, pair);
  }
}

}  // namespace

void write_fat_image(const std::string& path, const std::vector<ImageFile>& files,
                     unsigned free_clusters) {
  std::string image(kSectors * kSectorSize, '\0');
  // Boot sector with the BIOS parameter block of a 360 KiB disk.
  image[0] = '\xEB';
  image[1] = '\x3C';
  image[2] = '\x90';
  image.replace(3, 8, "KVLTEST ");
  put16(image, 11, kSectorSize);
  image[13] = static_cast<char>(kSectorsPerCluster);
  put16(image, 14, 1);
  image[16] = 2;
  put16(image, 17, kRootEntries);
  put16(image, 19, kSectors);
  image[21] = '\xFD';
  put16(image, 22, kFatSectors);
  put16(image, 24, 9);
  put16(image, 26, 2);
  image[510] = '\x55';
  image[511] = '\xAA';
  // Entries 0 and 1 stand for no cluster; the first repeats the media byte FDh in its low bits.
  set_fat(image, 0, 0xFFD);
  set_fat(image, 1, 0xFFF);

  std::vector<ImageFile> all = files;
  for (ImageFile& file : all) {
    // A directory's given content is replaced by one zeroed cluster, so it is counted and chained
    // like a file; a zero byte where a name would start ends the directory.
    if (file.attribute & 0x10) file.content = std::string(kClusterSize, '\0');
  }
  unsigned used = 0;
  // Sizes round up to whole clusters: 4,163 bytes take 5, an empty file none.
  for (const ImageFile& file : all) used += (file.content.size() + kClusterSize - 1) / kClusterSize;
  if (used + free_clusters > kClusters) throw std::runtime_error("image too small");
  all.push_back({"FILL.BIN", std::string((kClusters - used - free_clusters) * kClusterSize, 'F')});

  unsigned cluster = 2;
  std::size_t entry = (1 + 2 * kFatSectors) * kSectorSize;
  for (const ImageFile& file : all) {
    // A directory entry holds the name without its dot, padded with blanks: "LISTING.IN" becomes
    // "LISTING IN ".
    std::string name(11, ' ');
    const std::size_t dot = file.name.find('.');
    name.replace(0, file.name.substr(0, dot).size(), file.name.substr(0, dot));
    if (dot != std::string::npos)
      name.replace(8, file.name.size() - dot - 1, file.name.substr(dot + 1));
    image.replace(entry, 11, name);
    image[entry + 11] = static_cast<char>(file.attribute   ? file.attribute
                                          : file.read_only ? 0x21
                                                           : 0x20);
    put16(image, entry + 22, 0x4800);  // 9:00
    put16(image, entry + 24, ((2026 - 1980) << 9) | (12 << 5) | 24);
    const unsigned count = (file.content.size() + kClusterSize - 1) / kClusterSize;
    // An empty file has no chain, and its entry says so with cluster 0.
    put16(image, entry + 26, count ? cluster : 0);
    const bool directory = (file.attribute & 0x10) != 0;
    put32(image, entry + 28, directory ? 0 : static_cast<std::uint32_t>(file.content.size()));
    std::string content = file.content;
    if (directory) {
      // "." (this cluster) and ".." (the root, cluster 0).
      for (unsigned i = 0; i < 2; ++i) {
        content.replace(i * 32, 11, i == 0 ? ".          " : "..         ");
        content[i * 32 + 11] = '\x10';
        put16(content, i * 32 + 26, i == 0 ? cluster : 0);
      }
    }
    for (unsigned i = 0; i < count; ++i) {
      // Each entry names the next cluster and the last one ends the chain: three clusters from 5
      // give 6, 7, FFFh.
      set_fat(image, cluster + i, i + 1 == count ? 0xFFF : cluster + i + 1);
    }
    // Cluster 2 lies at sector 12, cluster 3 at sector 14. The rest of a file's last cluster keeps
    // its zeros.
    image.replace((kDataStart + (cluster - 2) * kSectorsPerCluster) * kSectorSize, content.size(),
                  content);
    cluster += count;
    entry += 32;
  }
  std::ofstream(path, std::ios::binary) << image;
}

}  // namespace kvl

// The full path of any target path: formed or refused, never longer than
// 129 characters, never holding a forbidden character or a climb above the
// root in what reaches the host.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/full_path_of.h"
#include "support/fake_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvl::FakeSystem system;
  system.cwd = "PCB\\PCBUTIL";
  std::string target(reinterpret_cast<const char*>(data), size);
  kvl::FullPath full = kvl::form_full_path(system, target);
  if (full.error != kvl::FullPathError::None) return 0;
  if (full.text.size() > kvl::kMaxFullPath) std::abort();
  if (full.search.parents > 2) std::abort();
  for (const std::string& component : full.search.components) {
    // An empty component (two separators in a row) may reach the host: it
    // names nothing there. "." and ".." never do.
    if (component == "." || component == "..") std::abort();
    for (char c : component) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u < 32 || c == '\\' || c == '/' || c == '|' || c == '>' || c == '<' || c == '"' ||
          c == ';')
        std::abort();
      if (c >= 'a' && c <= 'z') std::abort();
    }
  }
  return 0;
}

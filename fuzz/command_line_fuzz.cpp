// kvlcmd's command line, any bytes: taken apart without a crash, and what kvl
// sends ("DIR " + target + " >DIRS.LST") always gives back the target as the
// argument. The whole interpreter then runs on the line against a fake
// system: its listing header never holds a byte the listing's reader would
// take apart.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "kvlcmd/command_line.h"
#include "kvlcmd/kvlcmd.h"
#include "support/fake_system.h"

namespace {

void check_header(const std::string& listing) {
  const std::string marker = " Directory of ";
  std::size_t at = listing.find(marker);
  if (at == std::string::npos) return;
  std::size_t end = listing.find("\r\n", at);
  if (end == std::string::npos) std::abort();
  for (std::size_t i = at + marker.size(); i < end; ++i) {
    unsigned char u = static_cast<unsigned char>(listing[i]);
    if (u < 0x20 || u == 0x7F || u == ',' || u == '"') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  kvl::ParsedCommand parsed = kvl::parse_command_line(text);
  if (parsed.command.find(' ') != std::string::npos) std::abort();
  if (parsed.redirection) {
    const std::string& name = *parsed.redirection;
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) std::abort();
    if (name.find('>') != std::string::npos) std::abort();
  }

  if (text.find('>') == std::string::npos) {
    kvl::ParsedCommand sent = kvl::parse_command_line("DIR " + text + " >DIRS.LST");
    if (sent.command != "DIR" || sent.argument != text || sent.redirection != "DIRS.LST") {
      std::abort();
    }
  }

  kvl::FakeSystem system;
  system.cwd = "PCB";
  system.search_results["^0\\*.*"] = {{".", true, 0, 0}, {"..", true, 0, 0}};
  kvl::run_kvlcmd(system, {"/C", text});
  check_header(system.output);
  for (const auto& [name, content] : system.files) check_header(content);
  return 0;
}

#include "platform/windows/command_line_arguments.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

using Arguments = std::vector<std::wstring>;

TEST(CommandLineArguments, SplitAsTheCRunTimeSplits) {
  const std::pair<std::wstring, Arguments> cases[] = {
      {L"kvl.exe C:\\PCB", {L"C:\\PCB"}},
      // The program's name: quotes group, no backslash rules.
      {L"\"C:\\Program Files\\KVL\\kvl.exe\" C:\\PCB", {L"C:\\PCB"}},
      {L"\"C:\\A B\\\" C:\\X", {L"C:\\X"}},
      {L"kvl.exe", {}},
      {L"", {}},
      // Quotes group and are removed, also inside an argument.
      {L"kvl \"C:\\My Dir\"", {L"C:\\My Dir"}},
      {L"kvl C:\\My\" Dir\"\\SUB", {L"C:\\My Dir\\SUB"}},
      {L"kvl C:\\\"My Dir\"", {L"C:\"My", L"Dir"}},
      {L"kvl \"\"", {L""}},
      {L"kvl \"\" \"\"", {L"", L""}},
      // Blanks and tabs separate, however many; the blank cmd.exe leaves
      // before a redirection is one of them.
      {L"kvl  C:\\DIR ", {L"C:\\DIR"}},
      {L"kvl\tA \t B", {L"A", L"B"}},
      {L"kvl \"A  B \"", {L"A  B "}},
      // Backslashes are literal except before a quote.
      {L"kvl C:\\ \\\\SERVER\\", {L"C:\\", L"\\\\SERVER\\"}},
      {L"kvl \"C:\\My Dir\\\"", {L"C:\\My Dir\""}},
      {L"kvl \"C:\\My Dir\\\\\"", {L"C:\\My Dir\\"}},
      {L"kvl a\\\\\\\"b", {L"a\\\"b"}},
      // "" inside quotes is one quote, and the quotes go on.
      {L"kvl a\"b\"\" c d", {L"ab\" c d"}},
      // An unclosed quote runs to the end.
      {L"kvl \"C:\\A B", {L"C:\\A B"}},
      {L"kvlcmd /C \"DIR C:\\X >F\"", {L"/C", L"DIR C:\\X >F"}},
  };
  for (const auto& [line, arguments] : cases) {
    EXPECT_EQ(command_line_arguments(line), arguments) << std::string(line.begin(), line.end());
  }
}

TEST(CommandLineArguments, QuotedArgumentsSplitBackExactly) {
  const Arguments cases[] = {
      {L"/C", L"DIR C:\\MY  DIR >DIRS.LST"},
      {L"", L" lead", L"trail "},
      {L"C:\\", L"C:\\A B\\", L"say \"x\"", L"a\\\\\"b", L"tab\there"},
      {L"plain", L"C:\\PCB"},
  };
  for (const Arguments& arguments : cases) {
    EXPECT_EQ(command_line_arguments(L"program" + quoted_arguments(arguments)), arguments);
  }
  EXPECT_EQ(quoted_arguments({L"/C", L"DIR X >F"}), L" /C \"DIR X >F\"");
}

}  // namespace
}  // namespace kvl

/*
 * Checks that command_tail puts one blank between arguments and changes nothing else: an empty
 * argument keeps its place, so "a", "" and "b " leave two blanks after the a.
 */
#include "rules/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvl {
namespace {

TEST(CommandTail, ArgumentsJoinedWithSingleBlanks) {
  const std::string long_argument(200, 'L');
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"C:\\PCB"}, "C:\\PCB"},
      {{"some/two", "words"}, "some/two words"},
      {{"a", "", "b "}, "a  b "},
      {{long_argument, "x"}, long_argument + " x"},  // not cut at 126
  };
  for (const auto& [arguments, tail] : cases) EXPECT_EQ(command_tail(arguments), tail);
}

}  // namespace
}  // namespace kvl

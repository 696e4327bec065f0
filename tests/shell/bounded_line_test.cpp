#include "shell/bounded_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vaultara::app {
namespace {

// Every line of text as ReadBoundedLine gives it with a limit of 4 bytes,
// "!" standing for a line too long.
std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  for (LineRead read; (read = ReadBoundedLine(in, 4, &line)) != LineRead::kEnd;) {
    lines.push_back(read == LineRead::kTooLong ? "!" : line);
  }
  return lines;
}

TEST(BoundedLineTest, LinesUpToTheLimitAreReadAndLongerOnesDropped) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines(""), V{});
  EXPECT_EQ(Lines("\n"), V{""});
  EXPECT_EQ(Lines("abcd\nabcde\nab"), (V{"abcd", "!", "ab"}));
  // A "\r" before the end of a line is not part of it, nor counted.
  EXPECT_EQ(Lines("abcd\r\nab\r\r\nabc\rd\n\r"), (V{"abcd", "ab\r", "!", ""}));
  EXPECT_EQ(Lines(std::string(1000, 'x') + "\nlast"), (V{"!", "last"}));
}

}  // namespace
}  // namespace vaultara::app

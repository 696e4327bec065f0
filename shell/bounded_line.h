#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace vaultara::app {

// Reads a stream a line at a time with a bound on what one line may take, so
// that a line far longer than any real one cannot make the reader hold it.

enum class LineRead {
  kLine,     // *line holds the line
  kTooLong,  // the line held more than the limit: read to its end and dropped
  kEnd,      // nothing was left to read
};

// Reads the next line into *line, without its "\n" and without a "\r" just
// before it (a last line may lack the "\n"). A line of more than limit bytes
// (its "\r" not counted) is read past and dropped: *line is then empty and
// the memory taken stays within limit.
LineRead ReadBoundedLine(std::istream& in, size_t limit, std::string* line);

}  // namespace vaultara::app

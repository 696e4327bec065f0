#include "shell/bounded_line.h"

#include <istream>
#include <streambuf>

namespace vaultara::app {

LineRead ReadBoundedLine(std::istream& in, size_t limit, std::string* line) {
  line->clear();
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  bool too_long = false;
  // One byte beyond the limit is kept, for a "\r" that ends a line of just
  // limit bytes.
  for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
    any = true;
    if (c == '\n') break;
    if (line->size() <= limit) {
      *line += static_cast<char>(c);
    } else {
      too_long = true;
    }
  }
  if (!any) {
    in.setstate(std::ios::eofbit);
    return LineRead::kEnd;
  }
  if (!too_long && !line->empty() && line->back() == '\r') line->pop_back();
  if (too_long || line->size() > limit) {
    line->clear();
    return LineRead::kTooLong;
  }
  return LineRead::kLine;
}

}  // namespace vaultara::app

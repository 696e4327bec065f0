// vaultara-textfile: reads and appends lines of a text file through the file
// statements and the "ASCII" driver, the way the program's error log does.
//
//   vaultara-textfile append FILE LINE...   appends each LINE (creating FILE)
//   vaultara-textfile read FILE             prints every line
//
// Texts are UTF-8 outside and Windows-1252 inside; a line Windows-1252 cannot
// hold is refused.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data/errors/error_state.h"
#include "data/files/statements.h"
#include "framework/data/ascii_driver.h"
#include "platform/code_page.h"
#include "platform/platform.h"

namespace {

using namespace vaultara;

// Every record is this many bytes: longer lines are cut, shorter ones padded with spaces.
constexpr uint32_t kRecordLength = 1024;

int Usage() {
  std::fprintf(stderr,
               "usage: vaultara-textfile append FILE LINE...\n"
               "       vaultara-textfile read FILE\n");
  return 2;
}

// Reports the step named, the data layer's error code and its message in UTF-8, and gives exit
// code 1.
int Fail(const char* what) {
  std::fprintf(stderr, "vaultara-textfile: %s: %d %s\n", what, data::ErrorCode(),
               platform::Utf8FromWindows1252(data::ErrorMessage()).c_str());
  return 1;
}

// File holds pointers into name and record, so both are declared before it, and the destructor
// destroys file before they go.
struct TextFile {
  std::string name;
  std::vector<char> record = std::vector<char>(kRecordLength, ' ');
  data::FileControlBlock file;

  explicit TextFile(std::string path) : name(std::move(path)) {
    file.driver = &framework::TheAsciiDriver();
    file.name = {name.data(), static_cast<int32_t>(name.size())};
    file.attributes = data::attribute::kCreate;
    file.record = record.data();
    file.record_length = kRecordLength;
  }
  ~TextFile() { data::Destroy(file); }
};

int Append(TextFile& text, int argc, char** argv) {
  // Create runs only for a missing file, so an existing file keeps its lines.
  if (!platform::RealPlatform().Exists(text.name) && data::Create(text.file) != 0) {
    return Fail("create");
  }
  if (data::Open(text.file, platform::access_mode::kReadWriteDenyNone) != 0) return Fail("open");
  for (int i = 0; i < argc; ++i) {
    std::optional<std::string> line = platform::Windows1252FromUtf8(argv[i]);
    if (!line) {
      std::fprintf(stderr, "vaultara-textfile: line %d holds a character that cannot be stored\n",
                   i + 1);
      return 1;
    }
    if (line->size() > kRecordLength) line->resize(kRecordLength);
    // Refilling with spaces stops the tail of a longer previous line from reaching this record.
    std::fill(text.record.begin(), text.record.end(), ' ');
    std::memcpy(text.record.data(), line->data(), line->size());
    if (data::Add(text.file) != 0) return Fail("append");
  }
  // The exit code follows Close, so a failing close still fails the command.
  return data::Close(text.file) == 0 ? 0 : Fail("close");
}

int Read(TextFile& text) {
  if (data::Open(text.file, platform::access_mode::kReadDenyNone) != 0) return Fail("open");
  // Next is only reached after Open and SetFile both succeed.
  if (data::SetFile(text.file) != 0) return Fail("set");
  while (data::Next(text.file) == 0) {
    std::string line(text.record.begin(), text.record.end());
    // An all-space record gives npos + 1 == 0, so it prints as an empty line; spaces that ended a
    // stored line are lost as well.
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", platform::Utf8FromWindows1252(line).c_str());
  }
  // The loop stops at the first nonzero result of Next, and the exit code is 0 either way.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Both the command and the file name are required.
  if (argc < 3) return Usage();
  std::optional<std::string> path = platform::Windows1252FromUtf8(argv[2]);
  if (!path) {
    std::fprintf(stderr, "vaultara-textfile: the file name cannot be stored\n");
    return 1;
  }
  TextFile text(*path);
  std::string command = argv[1];
  // Append with no LINE arguments still creates and opens the file, then closes it.
  if (command == "append") return Append(text, argc - 3, argv + 3);
  // Read takes exactly the file name, and anything else prints the usage.
  if (command == "read" && argc == 3) return Read(text);
  return Usage();
}

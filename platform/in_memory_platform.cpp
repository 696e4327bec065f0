/*
 * Keeps each file as a shared Content in a map keyed by full path and each folder as a full path
 * in a set, resolving every path argument through Full against the current directory. Open and
 * OpenTemporary hand out MemoryFile objects that share the Content and count themselves in its
 * opens; Delete, Rename and copying onto a file refuse while that count is nonzero. Tests can cap
 * read sizes and fix the clock.
 */
#include "platform/in_memory_platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/share_mode.h"

namespace vaultara::platform {

// Shared by the map entry and every open; opens counts only MemoryFile objects, not the map's own
// reference.
struct InMemoryPlatform::Content {
  std::string bytes;
  int opens = 0;  // opens that have not been closed yet
};

namespace {

// One open of an in-memory file. It keeps the content alive, so a temporary
// file (which has no name) lives exactly as long as its one open.
class MemoryFile : public File {
 public:
  // Access is fixed at open: any access other than kRead permits WriteAt and SetEnd. read_limit is
  // the platform's value at this moment, so a later SetReadLimit leaves this open alone. path is
  // kept as the caller gave it, not made full, and Path returns it unchanged.
  MemoryFile(std::string path, std::shared_ptr<InMemoryPlatform::Content> content, Access access,
             size_t read_limit)
      : path_(std::move(path)),
        content_(std::move(content)),
        writable_(access != Access::kRead),
        read_limit_(read_limit) {
    ++content_->opens;
  }
  ~MemoryFile() override { --content_->opens; }

  SysError ReadAt(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    const std::string& bytes = content_->bytes;
    *got = 0;
    if (offset < bytes.size()) {
      *got = static_cast<size_t>(std::min<uint64_t>({n, read_limit_, bytes.size() - offset}));
      std::memcpy(buffer, bytes.data() + offset, *got);
    }
    return syserr::kOk;
  }
  SysError WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) override {
    *written = 0;
    if (!writable_) return syserr::kAccessDenied;
    std::string& bytes = content_->bytes;
    // Writing past the end zero-fills the gap first: a 4-byte file written at offset 6 with n 2
    // grows to 8 bytes, with bytes 4 and 5 zero.
    if (offset + n > bytes.size()) bytes.resize(static_cast<size_t>(offset + n), '\0');
    if (n != 0) std::memcpy(bytes.data() + offset, buffer, n);
    *written = n;
    return syserr::kOk;
  }
  SysError Flush() override { return syserr::kOk; }
  SysError SetEnd(uint64_t length) override {
    if (!writable_) return syserr::kAccessDenied;
    content_->bytes.resize(static_cast<size_t>(length), '\0');
    return syserr::kOk;
  }
  SysError Size(uint64_t* length) override {
    *length = content_->bytes.size();
    return syserr::kOk;
  }
  SysError Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    (void)exclusive;
    return ValidRange(offset, length) ? syserr::kOk : syserr::kInvalidParameter;
  }
  SysError Unlock(uint64_t offset, uint64_t length) override {
    return ValidRange(offset, length) ? syserr::kOk : syserr::kInvalidParameter;
  }
  const std::string& Path() const override { return path_; }

 private:
  static bool ValidRange(uint64_t offset, uint64_t length) {
    // A lock range must be nonempty and end at or before the share area's start; the bound
    // subtracts from kShareAreaStart rather than adding offset and length, which could wrap.
    return length != 0 && offset < kShareAreaStart && length <= kShareAreaStart - offset;
  }

  std::string path_;
  std::shared_ptr<InMemoryPlatform::Content> content_;
  bool writable_;
  size_t read_limit_;
};

}  // namespace

InMemoryPlatform::InMemoryPlatform() = default;
InMemoryPlatform::~InMemoryPlatform() = default;

std::string InMemoryPlatform::Full(const std::string& path) const {
  if (!path.empty() && path.front() == '/') return path;
  // With current directory /d, x becomes /d/x; at the root it becomes /x rather than //x.
  return current_ == "/" ? "/" + path : current_ + "/" + path;
}

std::string InMemoryPlatform::FolderOf(const std::string& full) {
  const size_t slash = full.rfind('/');
  // /a/b gives /a; /a has its slash at position 0 and gives the root.
  return slash == 0 ? "/" : full.substr(0, slash);
}

std::shared_ptr<InMemoryPlatform::Content> InMemoryPlatform::Find(const std::string& full) const {
  auto it = files_.find(full);
  return it == files_.end() ? nullptr : it->second;
}

void InMemoryPlatform::SetFile(const std::string& path, std::string content) {
  const std::string full = Full(path);
  // Inserts each missing ancestor and stops at the first one already present: /a/b/f adds /a/b,
  // then /a, then stops at the root, which is always in folders_.
  for (std::string folder = FolderOf(full); folders_.insert(folder).second;) {
    folder = FolderOf(folder);
  }
  std::shared_ptr<Content>& file = files_[full];
  // An existing file keeps its Content, so its open files see the new bytes.
  if (!file) file = std::make_shared<Content>();
  file->bytes = std::move(content);
}

const std::string* InMemoryPlatform::FileContent(const std::string& path) const {
  std::shared_ptr<Content> file = Find(Full(path));
  return file ? &file->bytes : nullptr;
}

void InMemoryPlatform::SetTime(const LocalTime& now, uint32_t ticks) {
  now_ = now;
  ticks_ = ticks;
}

SysError InMemoryPlatform::Open(const std::string& path, OpenMode mode, Disposition disposition,
                                std::unique_ptr<File>* file) {
  if (path.empty() || path.find('\0') != std::string::npos) return syserr::kInvalidName;
  const std::string full = Full(path);
  if (folders_.count(full) != 0) return syserr::kAccessDenied;
  std::shared_ptr<Content> content = Find(full);
  if (content == nullptr) {
    // A missing parent folder is reported before the disposition is looked at; only then does
    // kOpenExisting fail with kFileNotFound.
    if (folders_.count(FolderOf(full)) == 0) return syserr::kPathNotFound;
    if (disposition == Disposition::kOpenExisting) return syserr::kFileNotFound;
    content = files_[full] = std::make_shared<Content>();
  } else if (disposition == Disposition::kCreateNew) {
    return syserr::kFileExists;
  } else if (disposition == Disposition::kCreateAlways) {
    // kCreateAlways empties the shared bytes, so other opens of the file see it empty at once.
    content->bytes.clear();
  }
  *file = std::make_unique<MemoryFile>(path, std::move(content), mode.access, read_limit_);
  return syserr::kOk;
}

SysError InMemoryPlatform::OpenTemporary(std::unique_ptr<File>* file) {
  // Each temporary open gets a fresh Content that is in no map, so no other call can reach it and
  // it goes with its open.
  static const std::string kName = "(temporary)";
  *file = std::make_unique<MemoryFile>(kName, std::make_shared<Content>(), Access::kReadWrite,
                                       read_limit_);
  return syserr::kOk;
}

SysError InMemoryPlatform::Delete(const std::string& path) {
  const std::string full = Full(path);
  std::shared_ptr<Content> content = Find(full);
  if (content == nullptr) {
    // A folder cannot be deleted here; otherwise the error says whether the parent folder exists.
    if (folders_.count(full) != 0) return syserr::kAccessDenied;
    return folders_.count(FolderOf(full)) != 0 ? syserr::kFileNotFound : syserr::kPathNotFound;
  }
  if (content->opens != 0) return syserr::kSharingViolation;
  files_.erase(full);
  return syserr::kOk;
}

SysError InMemoryPlatform::Copy(const std::string& from, const std::string& to,
                                bool fail_if_exists) {
  std::shared_ptr<Content> source = Find(Full(from));
  if (source == nullptr) return syserr::kFileNotFound;
  const std::string target_path = Full(to);
  if (folders_.count(FolderOf(target_path)) == 0) return syserr::kPathNotFound;
  if (folders_.count(target_path) != 0) return syserr::kAccessDenied;
  std::shared_ptr<Content> target = Find(target_path);
  if (target != nullptr) {
    if (fail_if_exists) return syserr::kFileExists;
    // Copying a file onto itself is refused the same way as copying onto an open file.
    if (target->opens != 0 || target == source) return syserr::kSharingViolation;
    target->bytes = source->bytes;
    return syserr::kOk;
  }
  // The copy is a new Content with opens at 0, sharing nothing with the source.
  files_[target_path] = std::make_shared<Content>(Content{source->bytes});
  return syserr::kOk;
}

SysError InMemoryPlatform::Rename(const std::string& from, const std::string& to) {
  const std::string source_path = Full(from);
  const std::string target_path = Full(to);
  std::shared_ptr<Content> source = Find(source_path);
  if (source == nullptr) return syserr::kFileNotFound;
  // Any existing target, file or folder, makes Rename fail, and this is checked before the
  // target's folder.
  if (Exists(target_path)) return syserr::kFileExists;
  if (folders_.count(FolderOf(target_path)) == 0) return syserr::kPathNotFound;
  if (source->opens != 0) return syserr::kSharingViolation;
  files_.erase(source_path);
  files_[target_path] = std::move(source);
  return syserr::kOk;
}

SysError InMemoryPlatform::Replace(const std::string& from, const std::string& to) {
  const std::string source_path = Full(from);
  const std::string target_path = Full(to);
  std::shared_ptr<Content> source = Find(source_path);
  if (source == nullptr) return syserr::kFileNotFound;
  // Unlike Rename, an existing target file is replaced even while open; its opens keep the old
  // Content, which leaves the map but stays alive through their references.
  if (folders_.count(target_path) != 0) return syserr::kAccessDenied;
  if (folders_.count(FolderOf(target_path)) == 0) return syserr::kPathNotFound;
  if (source->opens != 0) return syserr::kSharingViolation;
  files_.erase(source_path);
  files_[target_path] = std::move(source);
  return syserr::kOk;
}

bool InMemoryPlatform::Exists(const std::string& path) {
  const std::string full = Full(path);
  return files_.count(full) != 0 || folders_.count(full) != 0;
}

bool InMemoryPlatform::IsDirectory(const std::string& path) {
  return folders_.count(Full(path)) != 0;
}

SysError InMemoryPlatform::MakeDirectory(const std::string& path) {
  const std::string full = Full(path);
  if (Exists(full)) return syserr::kFileExists;
  if (folders_.count(FolderOf(full)) == 0) return syserr::kPathNotFound;
  folders_.insert(full);
  return syserr::kOk;
}

SysError InMemoryPlatform::CurrentDirectory(std::string* path) {
  *path = current_;
  return syserr::kOk;
}

SysError InMemoryPlatform::SetCurrentDirectory(const std::string& path) {
  const std::string full = Full(path);
  if (folders_.count(full) == 0) return syserr::kPathNotFound;
  current_ = full;
  return syserr::kOk;
}

// Until SetTime has stored a moment in now_, both clocks come from a freshly made RealPlatform.
uint32_t InMemoryPlatform::TickCount() { return now_ ? ticks_ : RealPlatform().TickCount(); }

LocalTime InMemoryPlatform::Now() { return now_ ? *now_ : RealPlatform().Now(); }

}  // namespace vaultara::platform

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "data/files/file_callback.h"
#include "data/files/file_control_block.h"
#include "framework/data/any_value.h"
#include "framework/data/error_reporter.h"
#include "framework/data/message_levels.h"

namespace vaultara::framework {

class RelationGuard;

// What a manager keeps per thread (or once, for a file not declared per
// thread): physically open, open count, the last browse step ran off the
// end, an auto-numbered placeholder is stored, the id of the last failure's
// message. placeholder is the position of that placeholder record.
struct FileInfo {
  bool Used = false;
  uint16_t Opened = 0;
  bool AtEOF = false;
  bool AutoIncDone = false;
  uint16_t LastError = 0;
  std::string placeholder;
};

// One component of a registered key: the record field, its label (wrapped
// in "UPPER(" ... ")" for a text field of a key that ignores case), and its
// direction.
struct KeyComponent {
  AnyValue Field;
  std::string FieldName;
  bool Ascend = true;
  int32_t field_number = 0;  // 1-based, in the record declaration
};

struct KeyEntry {
  data::KeyControlBlock* Key = nullptr;
  std::string Description;
  std::vector<KeyComponent> Fields;
  uint8_t AutoInc = 0;  // number of the auto-numbered component; 0: none
  bool Dups = false;
  bool NoCase = false;
};

// A saved position and state of the file with the id of its buffer snapshot.
struct FileSnapshot {
  uint16_t Buffer = 0;
  uint16_t Id = 0;
  bool AutoIncDone = false;
  int32_t State = 0;
  std::string Pos;
};

// Stands between the program and one declared table (or alias): counts
// opens so that many windows share one physical open, opens at once or at
// first use, creates a missing file, falls back to read-only access, rebuilds
// damaged keys, keeps the table's key catalogue, saves and restores the
// record buffer and the file's position, and carries out the record
// operations with their messages (prime with automatic numbering, insert,
// update, fetch, next and previous, validation, removal).
//
// Every operation that can fail returns a level: LevelBenign (0) on
// success, LevelNotify (5) for a failure, 3 when the file could not be used.
// Reporting forms show their message through the error reporter; quiet
// forms leave its id in the thread's LastError for ReportLastError.
//
// Snapshots of the record (which may hold a password) are wiped when they
// are freed.
//
// The manager belongs to the user-interface thread that uses its table; it
// takes no locks of its own.
class FileManager : public data::FileCallbackInterface {
 public:
  FileManager();
  ~FileManager() override;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // Notifications of the file's statements: a DESTROY with flag 0 (the end
  // of the program) releases the manager's queues. Always lets the statement
  // go on.
  bool OperationStarting(data::Op op, const data::OperationCall& details, std::string* file_error,
                         std::string* file_error_code) override;
  bool OperationFinished(data::Op op, const data::OperationCall& details, std::string* file_error,
                         std::string* file_error_code) override;
  virtual void Destroy();
  // Makes every field known to expressions by its label.
  virtual void BindRecordFields();
  // Removes a stored placeholder (through guard's delete rules when given).
  virtual int32_t CancelAutoIncrement(RelationGuard* guard = nullptr);
  virtual int32_t Close();
  // True when the record and memos equal buffer snapshot id.
  virtual bool BufferUnchanged(int32_t id);
  virtual int32_t FetchOrClear(data::KeyControlBlock& key);
  virtual void Initialise(data::FileControlBlock& file, ErrorReporter& errors);
  virtual int32_t Insert();
  virtual void Kill();
  virtual int32_t Next();
  virtual int32_t Open();
  virtual int32_t Previous();
  virtual int32_t PrimeAutoIncrement();
  virtual void SetDefaultValues() {}
  virtual int32_t PrimeNewRecord(bool keep_buffer = false);
  virtual int32_t RaiseError(uint16_t id);
  virtual int32_t ReportLastError();
  virtual int32_t RaiseErrorWithMessage(uint16_t id, const std::string& message);
  // Reads the record whose key value is in the buffer; no message.
  virtual int32_t Fetch(data::KeyControlBlock& key);
  virtual int32_t InsertQuietly();
  virtual int32_t NextQuietly();
  virtual int32_t OpenQuietly();
  virtual int32_t PreviousQuietly();
  virtual int32_t PrimeAutoIncrementQuietly();
  virtual int32_t UpdateQuietly();
  virtual int32_t Update();
  virtual int32_t ValidateFieldReporting(int32_t field);
  virtual int32_t ValidateFieldQuietly(int32_t field);
  // The validation hook table subclasses override; the framework checks
  // nothing (an alias asks its real table).
  virtual int32_t CheckField(int32_t field, bool report);
  virtual int32_t ValidateFieldRange(int32_t first, int32_t last, int32_t* failed_field);
  virtual int32_t CheckWholeRecord(int32_t* failed_field);
  // Deletes the current record; the caller reads the error state.
  virtual int32_t RemoveRecord(bool ask);
  virtual bool ExcludeFromDeleteRule() { return false; }

  // Closes the table physically while its opens stay counted and the
  // placeholder it may hold stays noted: nothing of the file is held open
  // (the program locked). True when it was open.
  bool CloseForNow();
  // Opens again, in the mode it had, a table CloseForNow closed, keeping
  // what the manager noted of it; the open's failure, or 0.
  int32_t OpenAgain();

  // Readies the file for a record operation (mode 2; browse lists and forms
  // use 3), opening it physically when lazy. 0, or the open's failure.
  int32_t Use(int32_t mode = 2);
  void RegisterKey(const std::string& description, data::KeyControlBlock& key,
                   uint8_t auto_inc_component = 0);
  // The components from first (1 when 0) as a view order: "A,-B".
  std::string KeyOrderText(const data::KeyControlBlock& key, int32_t first = 0) const;
  // The order in which the key itself reads its records: KeyOrderText with
  // each text component of a key that ignores case as LOWER of it, the
  // key's own collation, so that a view in this order reads the key.
  std::string KeyReadingOrder(const data::KeyControlBlock& key) const;
  std::string ComponentName(const data::KeyControlBlock& key, int32_t n) const;
  AnyValue ComponentField(const data::KeyControlBlock& key, int32_t n) const;
  int32_t ComponentCount(const data::KeyControlBlock& key) const;
  // Sets components first..last to their lowest values (highest where
  // high and ascending, or not high and descending).
  void FillKeyComponents(const data::KeyControlBlock& key, int32_t first, int32_t last, bool high);
  bool AtEndOfFile();

  int32_t SnapshotRecord();
  // Puts source's snapshot *id back into this record when copy is set, and
  // frees it; *id becomes 0.
  void RestoreRecordSnapshot(int32_t* id, FileManager* source = nullptr, bool copy = true);
  uint16_t SaveFileState();
  void RestoreFileState(uint16_t* id, FileManager* source = nullptr, bool copy_back = true);
  std::string CurrentPosition();
  int32_t Reload(const std::string& position);
  void SetLastError(uint16_t id);

  // The entry of this thread (made on first use), with the file's name noted
  // for messages.
  FileInfo& SelectThreadInfo();
  const KeyEntry* KeyOf(const data::KeyControlBlock& key) const;
  // The number of buffer snapshot parts held (a record with m memos takes
  // m + 2).
  size_t SnapshotCount() const { return buffers_.size(); }

  FileManager* AliasedFile = nullptr;
  bool Create = true;
  ErrorReporter* Errors = nullptr;
  data::FileControlBlock* File = nullptr;
  // The variable holding the file's name at run time; when unbound the
  // declared name is used.
  data::TextVariable FileName;
  std::string FileNameValue;
  bool HasAutoInc = false;
  bool InUseFile = false;
  bool InCallback = false;
  bool InClose = false;
  std::vector<KeyEntry> Keys;
  bool LazyOpen = true;
  int16_t LockRecover = 10;
  uint8_t OpenMode = 0x42;
  uint8_t PrimaryKey = 0;
  bool SkipHeldRecords = false;
  bool CleanedUp = false;

 protected:
  int32_t PhysicalOpen(bool report);
  int32_t OpenForm(bool report);
  // Raises id: reporting shows it and returns the reporter's level, quiet
  // returns LevelNotify.
  int32_t Fail(uint16_t id, bool report);
  int32_t PrimeAutoIncrementForm(bool report);
  int32_t InsertForm(bool report);
  int32_t UpdateForm(bool report);
  int32_t StepForm(bool forward, bool report);
  data::KeyControlBlock* PrimaryKeyBlock() const;
  void CleanUp();

 private:
  // The highest value of key's auto-numbered component plus 1 (1 for none
  // stored) into *number; false with LastError set when the read fails.
  bool NextNumber(const KeyEntry& key, int64_t* number);
  void RecordScopeUse(int32_t mode);

  std::map<std::thread::id, FileInfo> info_;
  std::map<int32_t, std::string> buffers_;
  std::vector<FileSnapshot> saved_;
};

}  // namespace vaultara::framework

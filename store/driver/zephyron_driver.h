#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/files/file_driver.h"
#include "data/files/operation_call.h"
#include "data/files/read_run.h"
#include "data/queues/record_queue.h"
#include "platform/platform.h"
#include "store/driver/driver_state.h"
#include "store/locks/file_registry.h"
#include "store/tables/store_keys.h"

namespace vaultara::store {

// The window message a build with progress events is announced with.
inline constexpr int32_t kBuildRequestMessage = 9248;

// The property that tells how an open table keeps its text: "1" for UTF-8,
// "" for Windows-1252 (data::GetProperty). A table is made as the property
// was set before the create, else in the program's text encoding
// (platform::ProgramTextEncoding).
inline constexpr int32_t kTextUtf8Property = 29476;

// The record store as a file driver: every file statement on a table
// declared for "ZEPHYRON" comes here as one operation and is carried out on
// the table's TableHandle, its keys (StoreKeys) and its file's locks and
// transaction.
//
// Dispatch never throws. It creates the table's driver state on first use,
// refuses work on a table with a latched internal fault (except CLOSE and
// NAME), applies the common state rules of the statements, runs the
// operation, commits (or defers, or leaves to the transaction) its changes,
// and posts any error. Unknown operations give err::kUnsupportedFunction (80).
//
// One operation runs at a time; an operation may issue statements of its
// own (RESTORESTATE does), which run through Dispatch again.
//
// Within a read run (data::ReadRun) a statement that only reads keeps its
// file's reader slot for the next one, so that a run of reads locks and
// validates once; the slot is given back before any other statement, when
// the program asks (data::GiveBackReadLocks), and for the rest of the run
// once it has been kept for kKeepingLimitMs, so that other processes' commits
// wait at most that long for it.
class ZephyronDriver : public data::FileDriver, private data::ReadLockKeeper {
 public:
  // A driver over platform with a registry of its own; with files given,
  // over that registry (which must outlive the driver).
  explicit ZephyronDriver(platform::Platform& platform, FileRegistry* files = nullptr);
  ~ZephyronDriver() override;
  ZephyronDriver(const ZephyronDriver&) = delete;
  ZephyronDriver& operator=(const ZephyronDriver&) = delete;

  const data::DriverRegistration& Registration() const override { return registration_; }
  int32_t Dispatch(data::OperationCall& call) override;

  // What stands in for the window message 9248: called with the file when a
  // build with progress events has been requested and remembered; the
  // window side answers later with BUILDevent on that file. Without a
  // handler the request is only remembered.
  using BuildRequestHandler = std::function<void(data::FileControlBlock& file, int32_t message)>;
  void SetBuildRequestHandler(BuildRequestHandler handler) { build_request_ = std::move(handler); }
  // Progress of a build started by BUILDevent: called with the file and the
  // records read so far; returning true cancels the build with
  // err::kBuildCancelled (93).
  using BuildProgressHandler = std::function<bool(data::FileControlBlock& file, uint64_t records)>;
  void SetBuildProgressHandler(BuildProgressHandler handler) { progress_ = std::move(handler); }

  // A text naming queue for the SEND command "PNMQ=", which adds the table
  // names to it (its first field receives each name). The queue must stay
  // alive until ForgetQueue.
  std::string ReferToQueue(data::RecordQueue& queue);
  void ForgetQueue(const data::RecordQueue& queue);

  // The text "REGISTER" answers: a reference to this driver's registration.
  static constexpr int32_t kRegistrationReference = 1;

  // How long within one read run reads keep their reader slot, in
  // milliseconds.
  static constexpr uint32_t kKeepingLimitMs = 100;

  StoreKeys& keys() { return keys_; }
  FileRegistry& files() { return *files_; }
  platform::Platform& platform() { return platform_; }

 private:
  void Perform(data::OperationCall& call, ZephyronState& state);
  // Before a statement: lets it keep its file's reader slot, or gives back
  // the slot kept (see the class comment); the returned file is the one
  // asked to keep, for the caller to stop asking once the statement ends.
  StoreFile* KeepOrGiveBack(const data::OperationCall& call, ZephyronState& state);
  void GiveBackReadLocks() override;
  // The table operations, by what they touch: records and the record
  // buffer, the table's life (create, open, copy, ...), and the commit
  // deferral of STREAM and views. Each answers whether the operation was
  // one of its own.
  void PerformTable(data::OperationCall& call, ZephyronState& state);
  bool PerformRecords(data::OperationCall& call, ZephyronState& state);
  bool PerformTableLife(data::OperationCall& call, ZephyronState& state);
  bool PerformDeferral(data::OperationCall& call, ZephyronState& state);
  void PerformKeys(data::OperationCall& call, ZephyronState& state);
  void PerformLocks(data::OperationCall& call, ZephyronState& state);
  void PerformBlobs(data::OperationCall& call, ZephyronState& state);
  int32_t OpenTable(data::OperationCall& call, ZephyronState& state);
  int32_t CloseTable(ZephyronState& state);
  void EndOperation(data::OperationCall& call, ZephyronState& state);

  // Sequencing (zephyron_sequence.cpp).
  void PerformSequence(data::OperationCall& call, ZephyronState& state);
  int32_t SetSequence(data::OperationCall& call, ZephyronState& state);
  int32_t ReadInSequence(ZephyronState& state, bool forward);
  int32_t SkipInSequence(ZephyronState& state, int32_t count);
  int32_t FindCandidate(ZephyronState& state, bool forward, Candidate* candidate);
  int32_t ReestablishSaved(ZephyronState& state);
  int32_t ReadRecord(ZephyronState& state, const std::function<int32_t()>& read);

  // Builds (zephyron_builds.cpp).
  int32_t Build(data::OperationCall& call, ZephyronState& state);
  int32_t RunBuild(const PendingBuild& build, ZephyronState& state, bool with_progress);

  // Commands and properties (zephyron_commands.cpp).
  void Send(data::OperationCall& call, ZephyronState& state);
  void SetProperty(data::OperationCall& call, ZephyronState& state);
  void GetProperty(data::OperationCall& call, ZephyronState& state);
  void GetKeyProperty(data::OperationCall& call, ZephyronState& state);
  int32_t TableNames(ZephyronState& state, std::vector<std::string>* names);

  // Saved state (zephyron_saved_state.cpp).
  void GetState(data::OperationCall& call, ZephyronState& state);
  void RestoreState(data::OperationCall& call, ZephyronState& state);

  platform::Platform& platform_;
  std::unique_ptr<FileRegistry> own_files_;
  FileRegistry* files_;
  StoreKeys keys_;
  data::DriverRegistration registration_;
  BuildRequestHandler build_request_;
  BuildProgressHandler progress_;
  std::map<int32_t, data::RecordQueue*> queues_;
  int32_t next_queue_ = 1;
  std::map<int32_t, std::unique_ptr<SavedState>> snapshots_;
  int32_t next_snapshot_ = 1;
  // The read run's keeping: since when (TickCount), and whether its time is
  // used up until the program next gives back.
  bool keeping_ = false;
  uint32_t keeping_since_ = 0;
  bool keeping_spent_ = false;
};

// The process's driver over the real platform and the process's registry,
// registered with the statements (data::RegisterDriver) on first use.
ZephyronDriver& TheZephyronDriver();

// The registration record of the driver "ZEPHYRON": its 73 operation codes
// in order, its field types and the default extension ".ZPH".
data::DriverRegistration ZephyronRegistration();

}  // namespace vaultara::store

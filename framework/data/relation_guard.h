#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/files/file_control_block.h"
#include "framework/data/field_pair_list.h"
#include "framework/data/file_manager.h"

namespace vaultara::framework {

class RelationGuard;

// What a relation does to the other table's records when this record's
// linking values change or this record is deleted.
enum RelationMode : uint8_t {
  RelationNone = 0,
  RelationClear = 1,     // blank the children's linking fields
  RelationRestrict = 2,  // refuse while children exist
  RelationCascade = 3,   // carry new values over / delete the children
};

// One relation of a table: the other table's guard, the linking fields
// (Left on this side, Right on the other, Buffer this side's old values),
// the other table's key led by the linking fields (none toward a parent),
// and the modes.
struct RelationEntry {
  RelationGuard* File = nullptr;
  std::unique_ptr<BufferedPairList> Fields;
  data::KeyControlBlock* HisKey = nullptr;
  uint8_t UpdateMode = RelationNone;
  uint8_t DeleteMode = RelationNone;
};

// Keeps one table's relations to others. It opens and closes the table
// together with its related tables, and guards referential integrity when a
// record is updated or deleted: for every relation toward children it
// refuses the change (restrict), blanks the children's linking fields
// (clear) or carries the change over (cascade), through grandchildren too.
// With UseLogout every table touched by one update or delete is changed in
// one transaction, which is rolled back entirely on any failure; a refusal or
// failure is shown once, by the step that found it, after the roll-back.
//
// Operations return LevelBenign (0) on success and LevelNotify (5) on
// failure (Update returns LevelConfirm when the record is invalid).
class RelationGuard {
 public:
  RelationGuard() = default;
  virtual ~RelationGuard() = default;
  RelationGuard(const RelationGuard&) = delete;
  RelationGuard& operator=(const RelationGuard&) = delete;

  // Removes Me's stored placeholder with the delete rules.
  virtual int32_t CancelAutoIncrement();
  virtual int32_t Close(bool cascaded = false);
  // Deletes Me's current record with the delete rules; ask: confirm first.
  virtual int32_t Delete(bool ask = true);
  virtual int32_t DeleteChildren(data::KeyControlBlock* his_key, BufferedPairList& pairs,
                                 uint8_t mode);
  virtual void Kill();
  virtual int32_t Open(bool cascaded = false);
  // Remembers this side's linking values (a form calls it when it loads a
  // record for change).
  virtual void SaveLinkingValues();
  // scope: 0 this table only; 1 relations toward parents, 2 toward children,
  // anything else all; +128 inside a sweep.
  virtual void SwitchQuickScan(bool on, uint8_t scope = 0);
  // Writes Me's current record with the update rules.
  virtual int32_t Update(bool recall_available = false);
  virtual int32_t UpdateChildren(data::KeyControlBlock* his_key, BufferedPairList& pairs,
                                 uint8_t mode);

  void Initialise(FileManager& file_manager, bool use_logout);
  // A relation toward a parent (no key, no modes).
  void RegisterRelation(RelationGuard& other);
  void RegisterRelation(RelationGuard& other, uint8_t update_mode, uint8_t delete_mode,
                        data::KeyControlBlock& his_key);
  // Adds a linking pair to the relation added last.
  void AddLink(const AnyValue& this_field, const AnyValue& other_field);
  void SetAliasFile(RelationGuard& guard) { AliasFile = &guard; }

  FileManager* Me = nullptr;
  std::vector<RelationEntry> Relations;
  RelationGuard* AliasFile = nullptr;
  bool UseLogout = false;
  int32_t LastTouched = 0;

 protected:
  // Adds this guard's file to the coming transaction (after Use). False
  // after message 21.
  bool Enlist(std::vector<data::FileControlBlock*>* files);
  bool EnlistForUpdate(std::vector<data::FileControlBlock*>* files);
  bool EnlistForDelete(std::vector<data::FileControlBlock*>* files);
  // Starts the transaction over files; false after message 21.
  bool BeginTransaction(const std::vector<data::FileControlBlock*>& files);
  void Rollback();
  // Notes message id on table, rolls back, then shows it. LevelNotify.
  int32_t FailAfterRollback(FileManager& table, uint16_t id);
  // Writes one child (this guard's record) with its own update rules.
  int32_t ChildWrite();
  // One attempt of Delete on the record at position (Me's, noted before
  // the first attempt); *removal_failed is set when the removal itself
  // failed (the question to try again follows).
  int32_t DeleteAttempt(bool ask, const std::string& position, bool* removal_failed);
  bool Visit(bool cascaded);
  // Snapshots Me (a child table) and stands it before its first record
  // linked by pairs: the linking fields take the parent's old values
  // (old_values) or its current ones. Returns the snapshot's id.
  uint16_t StartChildWalk(data::KeyControlBlock* his_key, BufferedPairList& pairs, bool old_values);
  // Reads the next child: false at the end, or after a read failure has been
  // reported (*result is then LevelNotify).
  bool NextChild(int32_t* result);
};

}  // namespace vaultara::framework

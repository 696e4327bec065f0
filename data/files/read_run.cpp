#include "data/files/read_run.h"

#include <algorithm>
#include <vector>

namespace vaultara::data {

namespace {

// A run belongs to the thread that opened it: work another thread does
// aside never keeps anything.
int& RunDepth() {
  thread_local int depth = 0;
  return depth;
}

std::vector<ReadLockKeeper*>& Keepers() {
  static std::vector<ReadLockKeeper*> keepers;
  return keepers;
}

}  // namespace

ReadRun::ReadRun() { ++RunDepth(); }

ReadRun::~ReadRun() {
  if (--RunDepth() == 0) GiveBackReadLocks();
}

bool InReadRun() { return RunDepth() > 0; }

void GiveBackReadLocks() {
  // A keeper may add or remove keepers as it gives back.
  const std::vector<ReadLockKeeper*> keepers = Keepers();
  for (ReadLockKeeper* keeper : keepers) {
    if (std::ranges::find(Keepers(), keeper) != Keepers().end()) keeper->GiveBackReadLocks();
  }
}

void AddReadLockKeeper(ReadLockKeeper& keeper) {
  if (std::ranges::find(Keepers(), &keeper) == Keepers().end()) Keepers().push_back(&keeper);
}

void RemoveReadLockKeeper(ReadLockKeeper& keeper) { std::erase(Keepers(), &keeper); }

}  // namespace vaultara::data

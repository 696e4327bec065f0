#include "data/files/read_run.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vaultara::data {

namespace {

// A run belongs to the thread that opened it: work another thread does
// aside never keeps anything.
int& RunDepth() {
  thread_local int depth = 0;
  return depth;
}

// Drivers may be made and destroyed on any thread.
std::mutex keepers_mutex;

std::vector<ReadLockKeeper*>& Keepers() {
  static std::vector<ReadLockKeeper*> keepers;
  return keepers;
}

bool IsKeeper(ReadLockKeeper* keeper) {
  const std::lock_guard<std::mutex> guard(keepers_mutex);
  return std::ranges::find(Keepers(), keeper) != Keepers().end();
}

}  // namespace

ReadRun::ReadRun() { ++RunDepth(); }

ReadRun::~ReadRun() {
  if (--RunDepth() == 0) GiveBackReadLocks();
}

bool InReadRun() { return RunDepth() > 0; }

void GiveBackReadLocks() {
  // A keeper may add or remove keepers as it gives back.
  std::vector<ReadLockKeeper*> keepers;
  {
    const std::lock_guard<std::mutex> guard(keepers_mutex);
    keepers = Keepers();
  }
  for (ReadLockKeeper* keeper : keepers) {
    if (IsKeeper(keeper)) keeper->GiveBackReadLocks();
  }
}

void AddReadLockKeeper(ReadLockKeeper& keeper) {
  const std::lock_guard<std::mutex> guard(keepers_mutex);
  if (std::ranges::find(Keepers(), &keeper) == Keepers().end()) Keepers().push_back(&keeper);
}

void RemoveReadLockKeeper(ReadLockKeeper& keeper) {
  const std::lock_guard<std::mutex> guard(keepers_mutex);
  std::erase(Keepers(), &keeper);
}

}  // namespace vaultara::data

#pragma once

namespace vaultara::data {

// A read run: what a program reads while it answers one input (one key, one
// click, one timer). While a run is open, a driver may keep what
// it took to read a file (the store's reader slot) from one statement to the
// next, so that a page of rows costs one lock rather than one a row, and
// every row of the page comes from one state of the file. Runs nest; the
// outermost one's end gives everything back.
//
// What is kept stands in other processes' way (a writer there cannot commit
// while a reader slot is held), so a program gives it back once the input is
// answered and whenever it is about to wait: for input, in a message box or
// a dialog, for the clipboard, or for slow work aside (GiveBackReadLocks).
// Drivers give it back by themselves before any statement that may change a
// file or wait for another process, and after a short while of keeping
// within one run.
class ReadRun {
 public:
  ReadRun();
  ~ReadRun();
  ReadRun(const ReadRun&) = delete;
  ReadRun& operator=(const ReadRun&) = delete;
};

// Whether a read run is open.
bool InReadRun();

// Every driver gives back what it keeps for the run now; the run stays open.
void GiveBackReadLocks();

// A driver that keeps something for read runs, told when to give it back.
// It adds itself while it lives.
class ReadLockKeeper {
 public:
  virtual ~ReadLockKeeper() = default;
  virtual void GiveBackReadLocks() = 0;
};

void AddReadLockKeeper(ReadLockKeeper& keeper);
void RemoveReadLockKeeper(ReadLockKeeper& keeper);

}  // namespace vaultara::data

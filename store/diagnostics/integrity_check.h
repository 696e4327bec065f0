#pragma once

#include <string>
#include <vector>

#include "store/pages/status.h"
#include "store/pages/store_file.h"

namespace vaultara::store {

// Checks a store file's integrity and describes each problem in one line of
// text; no problem means a sound file. Reads only.
//
// The page structure: every page of the tree can be read, levels fall by one
// towards the leaves (a page of another level is not descended into), keys
// ascend across the whole tree, each separator but a page's first equals its
// child's first key, children match separators, only the root is empty, each
// page's stored own offset names its home and its stored size budget matches
// its entries, and every placed page lies on a slot of its size class's
// region, each slot holding exactly one page.
//
// The header: its identifier counter can still issue a number (a used-up
// counter leaves a sound file in which every insert fails).
//
// The tables: every table name names a table with a declaration; every entry
// belongs to a named table and is of a known kind; a declaration can be read
// whole and describes possible records (DeclarationProblem); data records
// have the declared length; every entry of a key names an existing record
// and is the entry that record makes; every record has its entry in each key
// kept up to date (keys marked out of date are checked below their mark);
// memo segments belong to existing records and declared memos and are what
// a write leaves (JoinMemoSegments); the data counter and the counters of
// keys kept up to date match the entries.
//
// The check is one read operation: it holds the file's reader slot (when
// the file has locks) from start to end. Its memory and time are bounded by
// the file's size; it never recurses.
//
// A Status other than Ok means the check could not run at all (the header
// could not be read, or its regions cannot lie in the file); faults met
// while reading pages are problems.
Status CheckIntegrity(StoreFile& file, std::vector<std::string>* problems);

}  // namespace vaultara::store

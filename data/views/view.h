#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/expressions/expression.h"
#include "data/expressions/expression_scope.h"
#include "data/views/view_declaration.h"
#include "data/views/view_order.h"

namespace vaultara::data {

// A read cursor over the tables of a view declaration, with a filter and an
// order set at run time. It answers the file statements like an open file:
// every statement returns 0 or the error it posted to the error state.
//
// Filter and order are expression texts over the fields the program bound
// (a field's table is the owner its binding names). A read builds what it
// needs from them on the first read after open, a new filter or order, or a
// flush: a key of the primary table chosen for the order (item 1 fixes the
// direction in which the key is read; the following items are served while
// the key's components follow them in the same relation), and an in-memory
// sort, group by group, of the items no key serves. Rows are read through
// the tables' keys; only one group of rows whose served items are equal is
// held in memory, and none when the key serves every item.
//
// Reads copy each table's record into its record buffer: the fields the
// declaration projects for it, or all of them when it names none. Past
// either end a read posts 33 and leaves the buffers holding the last row
// read. Writing statements act on the primary table's record of the current
// row; a put writes the projected fields from the buffer and keeps the
// others as they are on file.
//
// A view belongs to one thread; the tables it reads must stay open while it
// is open and must not be read by anyone else in between its reads.
class View {
 public:
  explicit View(const ViewDeclaration& declaration, ScopeStack& scopes = TheScopeStack());
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const ViewDeclaration& Declaration() const { return declaration_; }

  // Opens the view; the primary table must be open (else 37). Positions
  // before the first row.
  int32_t Open();
  int32_t Close();
  bool IsOpen() const { return open_; }

  // Replaces the filter or the order; an empty text removes it. Takes
  // effect at the next read, which compiles it and posts its error when it
  // does not compile.
  void SetFilter(const std::string& text);
  void SetOrder(const std::string& text);
  const std::string& Filter() const { return filter_text_; }
  const std::string& Order() const { return order_text_; }
  // The text of order item i (1-based), sign included; empty when there is
  // none (or the order has not been parsed yet and does not parse).
  std::string OrderItemText(int32_t i);

  // Before the first row: the next read returns the first row, a previous
  // read the last one.
  int32_t Set();
  // At the first row whose first n order items are at or after (in the
  // order's direction) the values the record buffers hold now. n = 0 is Set().
  int32_t Set(int32_t n);
  int32_t Next();
  int32_t Previous();
  // n rows forward (n > 0) or backward (n < 0), stopping at the first failure.
  int32_t Skip(int32_t n);

  // A text naming the current row; empty when there is none (posts 33).
  std::string Position();
  // The next read (either way) returns the row of the saved position.
  int32_t Reset(const std::string& position);
  // Reads the row of the saved position.
  int32_t Reget(const std::string& position);
  // The next read (either way) returns the row of the record the primary
  // table's buffer holds (found by the primary table's key chosen for the
  // order, or its first key).
  int32_t ResetToPrimaryRecord();

  // Number of rows the view yields; -1 on failure.
  int32_t Records();
  // The next row returned is checked against its record on file.
  int32_t Watch();
  // The next read rebuilds what the filter and order need.
  int32_t Flush();

  // The primary table's record of the current row.
  int32_t Put();
  int32_t Delete();
  int32_t Hold();
  int32_t Release();

  // What the engine chose, for tests and traces: the primary key read for the
  // order (nullptr: record order) and how many order items it serves.
  const KeyControlBlock* OrderKey();
  int32_t ServedItems();

 private:
  struct Row;
  struct Tree;

  int32_t BuildIfNeeded();
  std::vector<KeyControlBlock*> UsableKeys(const Expression* filter,
                                           const std::vector<const FileControlBlock*>& files);
  int32_t Move(bool forward);
  int32_t LoadGroup(bool forward, const Row* edge, std::vector<Row>* group);
  int32_t LoadGroupAround(const std::vector<std::string>& positions, size_t* index);
  int32_t ReadRow(bool forward, Row* row);
  int32_t StartStream(bool forward);
  int32_t ResetStream(const std::vector<std::string>& positions);
  void CaptureRow(Row* row);
  void ShowRow(const Row& row);
  void Invalidate();
  bool SeekKey(size_t n);
  int32_t SeekPending();
  int32_t CurrentPrimaryRecord();
  int32_t Fail(int32_t code);

  const ViewDeclaration& declaration_;
  ScopeStack& scopes_;
  bool open_ = false;
  std::string filter_text_;
  std::string order_text_;
  std::unique_ptr<Tree> tree_;
  bool watch_ = false;
  std::string primary_position_;  // of the primary record read last
};

}  // namespace vaultara::data

#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "data/files/common_frame.h"
#include "data/views/view.h"
#include "data/views/view_declaration.h"

namespace vaultara::data {

// The properties a view answers through SET_PROPERTY and GET_PROPERTY.
namespace view_property {
inline constexpr int32_t kFilter = 1;  // the filter text
// The order text; with an index i > 0, GET_PROPERTY answers the text of
// order item i.
inline constexpr int32_t kOrder = 2;
// Read only, from the declaration: the number of tables; with a table's
// level (1 for the primary table), the number of its projected fields (0:
// all), or whether it hangs below its parent by an outer join ("1" or "0").
inline constexpr int32_t kTables = 3;
inline constexpr int32_t kFields = 4;
inline constexpr int32_t kOuterJoin = 5;
}  // namespace view_property

// The driver behind the control block of a view: the file statements on it
// (open, close, set, set with n through SETview, next, previous, skip,
// position, reset, reget, reset to the primary record through
// RESETviewfile, records, watch, flush, get and set property) reach the
// view, and put, delete, hold and release reach the primary table's record
// of the current row. Any other statement fails with 80. Errors go to the
// error state with the view's control block as the file, as a table's do.
//
// A view instance belongs to one control block on one thread: the first
// statement there makes it, CLOSE ends it.
class ViewDriver : public FramedDriver {
 public:
  ViewDriver();
  ~ViewDriver() override;

  const DriverRegistration& Registration() const override { return registration_; }

  // Makes file the control block of a view over declaration, read through
  // this driver. declaration must outlive file's use.
  void Declare(FileControlBlock& file, const ViewDeclaration& declaration);
  // This thread's view of file; nullptr before its first statement.
  static View* ViewOf(const FileControlBlock& file);

 protected:
  std::unique_ptr<DriverState> CreateState(FileControlBlock& file, int32_t* error) override;
  void Perform(OperationCall& call, DriverState& state) override;

 private:
  DriverRegistration registration_;
  std::map<const FileControlBlock*, const ViewDeclaration*> declarations_;
};

}  // namespace vaultara::data

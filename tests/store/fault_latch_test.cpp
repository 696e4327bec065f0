/*
 * Tests the fault latch of a store table handle. Once a damaged page is met, the handle records a
 * fault number and reports kFaultError, and AdmittedAfterFault refuses every operation except
 * naming and closing. The fixture damages the file through a separate raw handle and asks a forked
 * child whether a lock range is free, so the answer comes from another process. After a fault,
 * closing must clear the latch and give back the writer, hold and reader locks.
 */
#include "store/driver/fault_latch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/errors/error_state.h"
#include "data/text/replacement_texts.h"
#include "store/locks/lock_wait.h"
#include "store/pages/byte_order.h"
#include "tests/store/child_runner.h"
#include "tests/store/process_table.h"

namespace vaultara::store {
namespace {

using data::Op;

class FaultLatchTest : public StoreFixture {
 protected:
  // Replacement texts and error state are global, so they are cleared here to keep one test's
  // settings out of the next.
  void TearDown() override {
    data::ClearReplacementTexts();
    data::ClearErrors();
    StoreFixture::TearDown();
  }

  // Damages the root page on disk and moves the change counter on, so that
  // the next validation re-reads the tree and meets the damage.
  void DamageRootPage() {
    auto raw = ScratchFolder::OpenOrFail("people.zph", platform::open_mode::kReadWriteDenyNone,
                                         platform::Disposition::kOpenExisting);
    std::string header = Contents(raw.get()).substr(0, format::kHeaderSize);
    auto* bytes = reinterpret_cast<uint8_t*>(header.data());
    // The root page number is read from the header copy, so the page bytes written below land on
    // the live root.
    const int32_t root = static_cast<int32_t>(LoadU32(bytes + format::kHeaderRootPage));
    StoreU32(bytes + format::kHeaderChangeCounter,
             LoadU32(bytes + format::kHeaderChangeCounter) + 2);
    Write(raw.get(), 0, header);
    // Overwrites the stored-length field of the root page with bytes that the next validation
    // rejects.
    Write(raw.get(), PageOffset(root) + format::kPageStoredLength, std::string("\x01\x7f", 2));
  }

  // Whether another process could take range of the file now.
  int OthersCanTake(lock_map::Range range) {
    // The lock is tried in a forked child so that it competes as another process. The child exits
    // 0 if it gets the lock and 1 if not, and -1 is returned if it does not finish within
    // kChildLimitMs.
    ChildRunner probe([&] {
      auto raw = ScratchFolder::OpenOrFail("people.zph", platform::open_mode::kReadWriteDenyNone,
                                           platform::Disposition::kOpenExisting);
      return TakeLock(*raw, range, true, LockWait::kNoWait) == platform::syserr::kOk ? 0 : 1;
    });
    return probe.WaitFor(kChildLimitMs).value_or(-1);
  }
};

TEST_F(FaultLatchTest, AfterAFaultOnlyNameAndCloseRunAndCloseGivesBackTheLocks) {
  const std::string path = PathOf("people.zph");
  ProcessTable table(path);
  ASSERT_EQ(table.Create(), 0);
  ASSERT_EQ(table.Open(), 0);
  Identifier record = 0;
  ASSERT_EQ(table.Add("first", &record), 0);
  // A second table of the same file keeps it open after the first closes.
  ProcessTable second(path, &table);
  ASSERT_EQ(second.Open(), 0);

  // The hold requested before the read leaves a hold lock on the record, so its release after the
  // fault can be checked.
  table.handle().RequestHold();
  ASSERT_EQ(table.Read(record), "first");
  DamageRootPage();
  table.SetName("second");
  // The add meets the damage in write mode, holding the writer lock.
  const int32_t error = table.handle().Add();
  ASSERT_EQ(error, kFaultError);
  // The latched number is nonzero. ReportFault maps it back to kFaultError and sets FileErrorCode
  // to the number as text.
  const int latched = table.handle().fault_status();
  ASSERT_NE(latched, 0);
  EXPECT_EQ(ReportFault(latched), kFaultError);
  EXPECT_EQ(data::FileErrorCode(), std::to_string(latched));
  EXPECT_EQ(data::FileError(), "Possible data corruption in file");
  EXPECT_EQ(OthersCanTake(lock_map::WriterLock()), 1);
  EXPECT_EQ(OthersCanTake(lock_map::Hold(record)), 1);

  // Errors are cleared first, so each refused operation must set FileErrorCode again by itself.
  data::ClearErrors();
  for (Op op : {Op::kNext, Op::kPut, Op::kAdd, Op::kGetFilePtr, Op::kFlush, Op::kLockFile}) {
    int32_t refused = 0;
    EXPECT_FALSE(AdmittedAfterFault(latched, op, &refused)) << static_cast<int>(op);
    EXPECT_EQ(refused, kFaultError);
    EXPECT_EQ(data::FileErrorCode(), std::to_string(latched));
  }
  int32_t untouched = 0;
  // Admitted operations leave the refusal code untouched, at 0.
  EXPECT_TRUE(AdmittedAfterFault(latched, Op::kName, &untouched));
  EXPECT_EQ(table.handle().DisplayName(), path + "\\!PEOPLE");
  EXPECT_TRUE(AdmittedAfterFault(latched, Op::kClose, &untouched));
  EXPECT_EQ(untouched, 0);

  // Closing clears the latch and releases every lock the faulted handle held, including the writer
  // lock taken during the failed add.
  EXPECT_EQ(table.handle().Close(), 0);
  EXPECT_EQ(table.handle().fault_status(), 0);
  EXPECT_EQ(OthersCanTake(lock_map::WriterLock()), 0);
  EXPECT_EQ(OthersCanTake(lock_map::Hold(record)), 0);
  EXPECT_EQ(OthersCanTake(lock_map::AllReaderSlots()), 0);
}

// The fault message is replacement text 4101 when it is set, and FatalFaultText appends the number
// in parentheses. Once the text is empty, the driver's default message is used again.
TEST_F(FaultLatchTest, MessageComesFromReplacementText4101) {
  data::SetReplacementText(4101, "Damaged");
  EXPECT_EQ(ReportFault(1477), kFaultError);
  EXPECT_EQ(data::FileErrorCode(), "1477");
  EXPECT_EQ(data::FileError(), "Damaged");
  EXPECT_EQ(FatalFaultText(1477), "Damaged (1477)");
  data::SetReplacementText(4101, "");
  ReportFault(522);
  EXPECT_EQ(data::FileError(), "Zephyron File Driver Error");
}

}  // namespace
}  // namespace vaultara::store

/*
 * Tests the store's driver registration and the driver-specific statements on the people table of
 * DriverFixture: SEND commands, properties, refused operations, transactions, streaming and table
 * locks. Results are read as the strings or error codes the statements return.
 */
#include <gtest/gtest.h>

#include "data/errors/error_texts.h"
#include "data/files/state_bits.h"
#include "data/files/transaction_statements.h"
#include "data/queues/record_queue.h"
#include "store/locks/multi_file_transaction.h"
#include "tests/store/driver_fixture.h"

namespace vaultara::store {
namespace {

namespace err = data::err;
using DriverCommands = DriverFixture;

TEST(ZephyronRegistration, NamesItsOperationsTypesAndExtension) {
  // The registration lists 73 operation codes and 17 field types; the test pins the first six
  // codes and the last one.
  const data::DriverRegistration r = ZephyronRegistration();
  EXPECT_EQ(r.name, "ZEPHYRON");
  ASSERT_EQ(r.operations.size(), 73u);
  EXPECT_EQ(std::vector<uint8_t>(r.operations.begin(), r.operations.begin() + 6),
            (std::vector<uint8_t>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(r.operations.back(), 102);
  EXPECT_EQ(r.field_types.size(), 17u);
  EXPECT_EQ(r.default_extension, ".ZPH");
  // Lookup by name ignores case and returns the single driver instance.
  EXPECT_EQ(data::FindDriver("zephyron"), &TheZephyronDriver());
}

TEST_F(DriverCommands, FullBuildSwitch) {
  CreateWith({});
  // FULLBUILD alone reports the switch, and command names match without regard to case.
  EXPECT_EQ(data::Send(people_->fcb, "FULLBUILD"), "OFF");
  EXPECT_EQ(data::Send(people_->fcb, "FULLBUILD=on"), "ON");
  EXPECT_EQ(data::Send(people_->fcb, "fullbuild"), "ON");
  EXPECT_EQ(data::GetProperty(people_->fcb, 29232), "1");
  // Any value but on turns the switch off, and property 29232 follows it: "1" when on and empty
  // when off.
  EXPECT_EQ(data::Send(people_->fcb, "FULLBUILD=yes"), "OFF");
  EXPECT_EQ(data::GetProperty(people_->fcb, 29232), "");
  // An unknown command answers with an empty string.
  EXPECT_EQ(data::Send(people_->fcb, "something else"), "");
}

TEST_F(DriverCommands, TableNamesAfterAGivenName) {
  CreateWith({1});
  DriverTable alpha(driver_, path_, "alpha");
  ASSERT_EQ(data::Create(alpha.fcb), 0);
  // PNM= answers the table name that follows the given one in the file: the first name for an
  // empty value, and nothing after the last; names come back in upper case.
  EXPECT_EQ(data::Send(people_->fcb, "PNM="), "ALPHA");
  EXPECT_EQ(data::Send(people_->fcb, "PNM=alpha"), "PEOPLE");
  EXPECT_EQ(data::Send(people_->fcb, "PNM=PEOPLE"), "");
  // Not open: no answer.
  EXPECT_EQ(data::Send(alpha.fcb, "PNM="), "");

  // PNMQ= fills a string queue, opening the file for the purpose.
  data::RecordDeclarationBuilder builder;
  builder.String("Q:NAME", 32);
  const data::RecordDeclaration layout = builder.Build();
  std::vector<char> buffer(layout.record_length);
  data::RecordQueue queue(&layout, buffer.data());
  // ReferToQueue gives the text that PNMQ= uses to find the queue; the queue is forgotten at the
  // end.
  const std::string reference = driver_.ReferToQueue(queue);
  EXPECT_EQ(data::Send(alpha.fcb, "PNMQ=" + reference), "");
  // PNMQ= puts every table name into the queue and answers nothing; entries are fetched from
  // position 1.
  ASSERT_EQ(queue.Count(), 2);
  queue.FetchAt(1);
  EXPECT_EQ(std::string(buffer.data(), 5), "ALPHA");
  queue.FetchAt(2);
  EXPECT_EQ(std::string(buffer.data(), 6), "PEOPLE");
  driver_.ForgetQueue(queue);
}

TEST_F(DriverCommands, ControlFileFlagsAndRegister) {
  CreateWith({1});
  EXPECT_EQ(data::Send(people_->fcb, "TCF"), "");
  // TCF= sets the process-wide transaction control file and answers it; TCF= with no value clears
  // it.
  EXPECT_EQ(data::Send(people_->fcb, "TCF=" + PathOf("mine.tcf")), PathOf("mine.tcf"));
  EXPECT_EQ(ProcessTransaction().control_file(), PathOf("mine.tcf"));
  // The text "which TCF" also queries it.
  EXPECT_EQ(data::Send(people_->fcb, "which TCF"), PathOf("mine.tcf"));
  EXPECT_EQ(data::Send(people_->fcb, "TCF="), "");

  EXPECT_EQ(data::Send(people_->fcb, "FLAGS"), "0");
  EXPECT_EQ(data::Send(people_->fcb, "flags=77"), "77");
  EXPECT_EQ(data::Close(people_->fcb), 0);
  ASSERT_EQ(data::Open(people_->fcb, platform::access_mode::kReadWriteDenyNone), 0);
  // FLAGS is kept in the file: the value set before the close is read after reopening.
  EXPECT_EQ(data::Send(people_->fcb, "FLAGS"), "77");
  EXPECT_EQ(data::RecordsFile(people_->fcb), 1);

  // REGISTER answers "1" whether or not the table is open; closing drops the table state.
  EXPECT_EQ(data::Send(people_->fcb, "REGISTER"), "1");
  EXPECT_NE(people_->fcb.state(), nullptr);
  data::Close(people_->fcb);
  EXPECT_EQ(data::Send(people_->fcb, "REGISTER"), "1");
  EXPECT_EQ(people_->fcb.state(), nullptr);
}

TEST_F(DriverCommands, Properties) {
  CreateWith({1});
  data::FileControlBlock& fcb = people_->fcb;
  EXPECT_EQ(data::GetProperty(fcb, 29453), "ZEPHYRON");
  EXPECT_EQ(data::GetProperty(fcb, 29455), "2");
  EXPECT_EQ(data::GetProperty(fcb, 29458), "2");
  EXPECT_EQ(data::GetProperty(fcb, 29462), people_->name);
  EXPECT_EQ(data::GetProperty(fcb, 12345), "");
  EXPECT_EQ(data::GetPropertyKey(*people_->by_name, 29463), "PEO:K_NAME");
  EXPECT_EQ(data::GetPropertyKey(*people_->by_name, 29466), "1");
  EXPECT_EQ(data::GetPropertyKey(*people_->by_name, 29467), "1");
  EXPECT_EQ(data::GetPropertyKey(*people_->by_id, 29467), "");
  EXPECT_EQ(data::GetPropertyKey(*people_->by_id, 29470), "1");
  EXPECT_EQ(data::GetPropertyKey(*people_->by_name, 29471, 1), "2");
  EXPECT_EQ(data::GetPropertyKey(*people_->by_name, 29472, 1), "1");
  EXPECT_EQ(data::GetPropertyKey(*people_->by_name, 31745), "KEY");
  // Setting this key property succeeds but changes nothing.
  EXPECT_EQ(data::SetPropertyKey(*people_->by_name, 29463, "ignored"), 0);

  // A name set by property is used at the next open instead of the
  // declared one.
  data::Close(fcb);
  DriverTable other(driver_, PathOf("other.zph"), "people");
  ASSERT_EQ(data::Create(other.fcb), 0);
  // Set while the table is closed, the name sends the next open to other.zph, an empty table.
  ASSERT_EQ(data::SetProperty(fcb, 29462, other.name), 0);
  ASSERT_EQ(data::Open(fcb, platform::access_mode::kReadWriteDenyNone), 0);
  EXPECT_EQ(data::RecordsFile(fcb), 0);
  // The reported name is the other file's path, with the table name in upper case after \!.
  EXPECT_EQ(data::Name(fcb), PathOf("other.zph") + "\\!PEOPLE");
}

TEST_F(DriverCommands, RefusedOperations) {
  CreateWith({1});
  DriverTable other(driver_, PathOf("other.zph"), "people");
  // A key of another file.
  EXPECT_EQ(data::SetKeyKey(*people_->by_id, *other.by_id), err::kInvalidKeyFile);
  EXPECT_EQ(data::ErrorCode(), err::kInvalidKeyFile);
  // Operations the store does not carry out.
  EXPECT_EQ(data::AddFileLen(people_->fcb, 4), err::kUnsupportedFunction);
  EXPECT_EQ(data::SetNull(people_->fcb, 1), err::kUnsupportedFunction);
  // ErrorMessage gives the text of the last error.
  EXPECT_EQ(data::ErrorMessage(), "Unsupported File Driver Function");
  // Opening write-only, an empty name, a second open.
  EXPECT_EQ(data::Open(people_->fcb, platform::access_mode::kReadWriteDenyNone),
            err::kFileAlreadyOpen);
  data::Close(people_->fcb);
  // Write access without read is refused.
  EXPECT_EQ(
      data::Open(people_->fcb, platform::access_mode::kWrite | platform::access_mode::kDenyNone),
      err::kAccessDenied);
  // Access bits 3 name no access and grant only reading: a write is refused
  // before it reaches the file, and nothing is added.
  ASSERT_EQ(data::Open(people_->fcb, 0x03 | platform::access_mode::kDenyNone), 0);
  EXPECT_EQ(people_->Add(5), err::kAccessDenied);
  EXPECT_EQ(data::RecordsFile(people_->fcb), 1);
  data::Close(people_->fcb);
  std::string blank;
  people_->fcb.name.data = blank.data();
  people_->fcb.name.length = 0;
  // An empty name fails the open.
  EXPECT_EQ(data::Open(people_->fcb, platform::access_mode::kReadWriteDenyNone),
            err::kInvalidFilename);
  people_->fcb.attributes = 0;
  // Only the people FCB's attributes were cleared, so this create still has its create attribute.
  EXPECT_EQ(data::Create(other.fcb), 0);
  other.fcb.attributes = 0;
  // Without the create attribute, Create is refused.
  EXPECT_EQ(data::Create(other.fcb), err::kNoCreateAttribute);
}

TEST_F(DriverCommands, TransactionsCommitAndRollBack) {
  CreateWith({1});
  // Logout starts a transaction over the listed files, and Rollback undoes the add of id 2.
  ASSERT_EQ(data::Logout(0, {&people_->fcb}), 0);
  ASSERT_EQ(people_->Add(2), 0);
  ASSERT_EQ(data::Rollback(), 0);
  EXPECT_EQ(data::RecordsFile(people_->fcb), 1);
  ASSERT_EQ(data::Logout(0, {&people_->fcb}), 0);
  ASSERT_EQ(people_->Add(3), 0);
  // The committed add of id 3 survives a close and reopen, giving two records.
  ASSERT_EQ(data::Commit(), 0);
  data::Close(people_->fcb);
  ASSERT_EQ(data::Open(people_->fcb, platform::access_mode::kReadWriteDenyNone), 0);
  EXPECT_EQ(data::RecordsFile(people_->fcb), 2);
}

TEST_F(DriverCommands, StreamDefersCommitsUntilFlush) {
  CreateWith({1});
  // Stream sets the streaming bit and Flush clears it; both adds are counted after Flush.
  ASSERT_EQ(data::Stream(people_->fcb), 0);
  ASSERT_EQ(people_->Add(2), 0);
  ASSERT_EQ(people_->Add(3), 0);
  EXPECT_TRUE(people_->fcb.state()->bits & data::state::kStreaming);
  ASSERT_EQ(data::Flush(people_->fcb), 0);
  EXPECT_FALSE(people_->fcb.state()->bits & data::state::kStreaming);
  EXPECT_EQ(data::RecordsFile(people_->fcb), 3);
}

TEST_F(DriverCommands, TableLockShutsOutAnotherOpener) {
  CreateWith({1});
  DriverTable second(driver_, path_, "people");
  ASSERT_EQ(data::Open(second.fcb, platform::access_mode::kReadWriteDenyNone), 0);
  ASSERT_EQ(data::LockFile(people_->fcb), 0);
  // While the first opener holds the table lock, the second opener's LockFileSec fails; after
  // Unlock it succeeds.
  EXPECT_EQ(data::LockFileSec(second.fcb, 0), err::kFileIsAlreadyLocked);
  ASSERT_EQ(data::Unlock(people_->fcb), 0);
  EXPECT_EQ(data::LockFileSec(second.fcb, 0), 0);
  EXPECT_EQ(data::Unlock(second.fcb), 0);
}

}  // namespace
}  // namespace vaultara::store

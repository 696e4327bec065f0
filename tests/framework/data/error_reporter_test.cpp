/*
 * Tests the error reporter: its built-in message table, tokens filled from the saved error state
 * and noted names, appended tables that override entries, and how levels become boxes and answers.
 * It also covers logging, the history and the per-thread procedure stack. The fixture gives the
 * reporter a fixed clock, so log lines carry a known time, and a prompter over a headless window
 * backend. That backend consumes queued answers in the order the boxes are shown and records every
 * box. SetUp sets the log path and clears errors, and TearDown kills the reporter and clears the
 * shared error state so one test leaves nothing behind for the next.
 */
#include "framework/data/error_reporter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "framework/data/message_table.h"
#include "framework/data/program_halt.h"
#include "framework/window/window_prompter.h"
#include "platform/forwarding.h"
#include "tests/platform/scratch_folder.h"
#include "ui/headless/headless_backend.h"

namespace vaultara::framework {
namespace {

// The real platform at a fixed moment: 13 March 2026, 09:05:07.
class FixedClock : public platform::ForwardingPlatform {
 public:
  // Everything is forwarded to the real platform except Now, so files are real while timestamps
  // stay fixed.
  FixedClock() : ForwardingPlatform(platform::RealPlatform()) {}
  platform::LocalTime Now() override { return {2026, 3, 13, 5, 9, 5, 7, 0}; }
};

class ErrorReporterTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The log sits in a logs subfolder of the scratch folder; Log() reads it back by the same
    // path.
    reporter_.Initialise(PathOf("logs/AFWError.Log"));
    // Boxes reach the headless backend through this prompter, where tests queue answers and read
    // what was shown.
    reporter_.SetPrompter(&prompter_);
    // The first error state saved in a test is then the test's own.
    data::ClearErrors();
  }
  void TearDown() override {
    reporter_.Kill();
    data::ClearErrors();
    ScratchFolder::TearDown();
  }

  // Gives an empty string when nothing was logged, because the stream fails to open and yields no
  // bytes.
  std::string Log() {
    std::ifstream in(PathOf("logs/AFWError.Log"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Declared before reporter_, which takes the clock at construction; members are initialised in
  // declaration order, so the clock, backend, engine and prompter exist first.
  FixedClock clock_;
  ui::HeadlessBackend backend_;
  ui::WindowEngine engine_{backend_};
  framework::WindowPrompter prompter_{engine_};
  ErrorReporter reporter_{clock_};
};

TEST_F(ErrorReporterTest, DefaultTableHoldsEveryMessageInItsStoredOrder) {
  // 43 ids in the order the default table stores them; 29 is the one id from 1 to 44 that is
  // absent, which is why it serves as the unknown id.
  const std::vector<uint16_t> order = {27, 26, 10, 24, 17, 18, 16, 14, 31, 30, 4,  6,  7, 34, 33,
                                       20, 38, 12, 8,  13, 32, 19, 36, 37, 23, 25, 11, 9, 35, 21,
                                       1,  40, 3,  28, 5,  15, 22, 2,  39, 41, 42, 43, 44};
  ASSERT_EQ(reporter_.Errors.size(), order.size());
  // Before any message is selected, an unknown id takes the entry loaded last.
  EXPECT_EQ(reporter_.SelectEntry(29)->Id, 44);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(reporter_.Errors[i].Id, order[i]);
  // Selecting 15 also makes it the fallback for a later unknown id, until another id is selected.
  const MessageEntry* e = reporter_.SelectEntry(15);
  EXPECT_EQ(e->Title, "Value Error");
  EXPECT_EQ(e->Message, "The value of %Field must be in the list : %Message.");
  EXPECT_EQ(reporter_.SelectEntry(44)->Message, "%Message ");
  EXPECT_EQ(reporter_.SelectEntry(39)->Fatality, LevelProgramError);
  EXPECT_EQ(reporter_.SelectEntry(23)->Fatality, LevelFatal);
  EXPECT_EQ(reporter_.SelectEntry(9)->Fatality, LevelConfirm);
  // An id that no entry has keeps the entry selected before.
  EXPECT_EQ(reporter_.SelectEntry(29)->Id, 9);
}

TEST_F(ErrorReporterTest, TokensAreFilledFromTheContext) {
  // This saved error, 40, is what %ErrorText reads in cases 4 and 23.
  data::PostError(data::err::kCreatesDuplicateKey);
  reporter_.SaveErrorState();
  // Trailing blanks of the noted name are dropped before it fills %File, as case 30 shows.
  reporter_.NoteFileName("/home/ann/mine.vapwd\\!Types   ");
  reporter_.NoteFieldName("TYP:NAME");
  // This text completes the key in case 13 and the range in case 16.
  reporter_.MessageText = "By Name";
  reporter_.EnterProcedure("TYPfe");
  struct Case {
    uint16_t id;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {30,
       "This record is referenced from the file /home/ann/mine.vapwd\\!Types. This record cannot "
       "be deleted while these references exist."},
      {13, "Adding this record creates a duplicate entry for the key: By Name"},
      {16, "The value of TYP:NAME must be in range By Name."},
      {4,
       "An error was experienced during the creation of a record. Error: Creates Duplicate Key "
       "(40)."},
      {23,
       "File (/home/ann/mine.vapwd\\!Types) could not be opened.  Error: Creates Duplicate Key "
       "(40)."},
  };
  for (const Case& c : cases) EXPECT_EQ(reporter_.SubstitutedText(c.id), c.expected) << c.id;

  // After a driver error (90) %ErrorText names the driver's text and code;
  // %FileError and %FileErrorCode are not taken for %File.
  data::PostFileError("1234", "Disk on fire");
  // Posting 90 after the file error makes the saved state a driver error, so %ErrorText becomes
  // the driver's text with its code in brackets.
  data::PostError(data::err::kFileSystemError);
  reporter_.SaveErrorState();
  // The tokens are written in mixed case (%file, %ERRORCODE) and still match.
  const std::string packed =
      PackMessageTable({{100, LevelNotify, "Test",
                         "%ErrorText|%FileError|%FileErrorCode|%file|%ERRORCODE|%Procedure"}});
  reporter_.AppendMessageTable(packed);
  EXPECT_EQ(reporter_.SubstitutedText(100),
            "Disk on fire (1234)|Disk on fire|1234|/home/ann/mine.vapwd\\!Types|90|TYPfe");
  // Leaving the only procedure empties the name that %Procedure filled.
  reporter_.LeaveProcedure();
  EXPECT_EQ(reporter_.ProcedureName(), "");

  // A value holding its own token is inserted once.
  reporter_.MessageText = "%Message and %Message";
  // Inserted text is not scanned again, so the tokens inside MessageText stay as written, followed
  // by the trailing blank of entry 44.
  EXPECT_EQ(reporter_.SubstitutedText(44), "%Message and %Message ");
}

TEST_F(ErrorReporterTest, ALaterTableOverridesAndPreviousNamesTheOverriddenText) {
  const std::string packed =
      PackMessageTable({{9, LevelConfirm, "Remove", "Really remove? (%Previous)"}});
  reporter_.AppendMessageTable(packed);
  // %Previous is the text entry 9 had before the appended table replaced it.
  EXPECT_EQ(reporter_.SubstitutedText(9),
            "Really remove? (Are you sure you want to delete the highlighted record?)");
  // The title is taken from the new entry as well.
  EXPECT_EQ(reporter_.SelectEntry(9)->Title, "Remove");
  reporter_.AssignCategory(9, "APP");
  EXPECT_EQ(reporter_.CategoryOf(9), "APP");
  // An entry with no assigned category, and an unknown id, both report AFW.
  EXPECT_EQ(reporter_.CategoryOf(13), "AFW");
  EXPECT_EQ(reporter_.CategoryOf(999), "AFW");
}

TEST_F(ErrorReporterTest, LevelsBecomeBoxesAnswersAndAnEnd) {
  // Queued in the order the boxes appear: No for question 9, Yes for 8 and OK for notice 22.
  backend_.AnswerMessage(ui::button::kNo)
      .AnswerMessage(ui::button::kYes)
      .AnswerMessage(ui::button::kOk);
  // A No to the confirm question gives LevelCancel, the Yes that follows gives LevelBenign, and
  // the notice returns LevelNotify after its OK.
  EXPECT_EQ(reporter_.Raise(9), LevelCancel);
  EXPECT_EQ(reporter_.Raise(8), LevelBenign);
  EXPECT_EQ(reporter_.Raise(22), LevelNotify);
  ASSERT_EQ(backend_.messages().size(), 3u);
  EXPECT_EQ(backend_.messages()[0].title, "Confirm Delete");
  EXPECT_EQ(backend_.messages()[0].icon, ui::MessageIcon::kQuestion);
  EXPECT_EQ(backend_.messages()[0].buttons, ui::button::kYes | ui::button::kNo);
  EXPECT_EQ(backend_.messages()[0].default_button, ui::button::kYes);
  EXPECT_EQ(backend_.messages()[2].icon, ui::MessageIcon::kExclamation);
  EXPECT_EQ(backend_.messages()[2].buttons, ui::button::kOk);
  EXPECT_EQ(backend_.messages()[2].text, "There are no records available to process.");

  // A fatal message is shown, then the halt box, then the program is ended by
  // an exception its main procedure catches; a program error does the same.
  for (uint16_t id : {23, 39}) {
    // One OK for the fatal message and one for the halt box after it.
    backend_.AnswerMessage(ui::button::kOk).AnswerMessage(ui::button::kOk);
    const size_t before = backend_.messages().size();
    try {
      reporter_.Raise(id);
      ADD_FAILURE() << "no halt for " << id;
    } catch (const ProgramHalt& halt) {
      // The halt carries exit code 0 and, as its what(), the title of the message that caused it.
      EXPECT_EQ(halt.exit_code(), 0);
      EXPECT_EQ(std::string(halt.what()), id == 23 ? "File Access Error" : "File Usage Error");
    }
    ASSERT_EQ(backend_.messages().size(), before + 2);
    // The end-of-program sentence is added to the fatal text.
    EXPECT_NE(backend_.messages()[before].text.find("  Press OK to end this application"),
              std::string::npos);
    EXPECT_EQ(backend_.messages()[before + 1].title, "Halt");
    EXPECT_EQ(backend_.messages()[before + 1].icon, ui::MessageIcon::kStop);
  }

  // Ask shows the caller's buttons with the question icon.
  backend_.AnswerMessage(ui::button::kCancel);
  EXPECT_EQ(
      reporter_.Ask(35, ui::button::kYes | ui::button::kNo | ui::button::kCancel, ui::button::kYes),
      ui::button::kCancel);
  EXPECT_EQ(backend_.messages().back().title, "Save Record");

  // Silent shows nothing: a question takes its default (Yes), Ask its own.
  reporter_.Silent = true;
  const size_t shown = backend_.messages().size();
  // Silent, the question takes its default, Yes, so 9 gives LevelBenign without asking.
  EXPECT_EQ(reporter_.Raise(9), LevelBenign);
  EXPECT_EQ(reporter_.Raise(22), LevelNotify);
  // Silent, Ask returns the default it was given, here No.
  EXPECT_EQ(reporter_.Ask(35, ui::button::kYes | ui::button::kNo, ui::button::kNo),
            ui::button::kNo);
  EXPECT_EQ(backend_.messages().size(), shown);
}

TEST_F(ErrorReporterTest, LogLinesCarryDateTimeAndTextOnlyWhenLogging) {
  reporter_.Silent = true;
  // Silent does not make the reporter log; LogErrors is still off here, so the log stays empty.
  reporter_.Raise(22);
  EXPECT_EQ(Log(), "");
  reporter_.LogErrors = true;
  reporter_.Raise(9);
  reporter_.NoteFileName("Products");
  reporter_.Raise(28);
  // Each line holds the fixed time, an arrow and the filled text, and ends in CR LF; the %File of
  // message 28 took the name noted just before.
  EXPECT_EQ(
      Log(),
      "03/13/26@09:05:07 AM --> Are you sure you want to delete the highlighted record?\r\n"
      "03/13/26@09:05:07 AM --> A record held by another station was encountered reading from "
      "the Products file.\r\n");
  // Ask is neither logged nor kept.
  reporter_.Ask(35, ui::button::kYes, ui::button::kYes);
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_EQ(reporter_.StdErrorLog->Usage, 0);
  struct stat info {};
  ASSERT_EQ(stat(PathOf("logs/AFWError.Log").c_str(), &info), 0);
  // The log is created readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST_F(ErrorReporterTest, HistoryKeepsTheLastMessagesAndShowsOnlyItsViewLevel) {
  // Keeps only the last three entries; -1 below lifts the limit.
  reporter_.HistoryThreshold = 3;
  const std::string packed = PackMessageTable({{200, LevelFatal, "Grave", "grave %Message"}});
  reporter_.AppendMessageTable(packed);
  for (int i = 0; i < 10; ++i) reporter_.RaiseWithMessage(44, "m" + std::to_string(i));
  // Raising 44 showed no box, yet each call was still kept in the history.
  EXPECT_TRUE(backend_.messages().empty());
  ASSERT_EQ(reporter_.History.size(), 3u);
  // Ten raises with a limit of 3 leave m7 to m9, each with the trailing blank of entry 44.
  EXPECT_EQ(reporter_.History[0].Txt, "m7 ");
  EXPECT_EQ(reporter_.History[2].Txt, "m9 ");
  EXPECT_EQ(reporter_.History[2].Id, 44);
  EXPECT_EQ(reporter_.History[2].Category, "AFW");

  // The fatal entry of the appended table needs an OK for itself and one for the halt box.
  backend_.AnswerMessage(ui::button::kOk).AnswerMessage(ui::button::kOk);
  EXPECT_THROW(reporter_.RaiseWithMessage(200, "x"), ProgramHalt);
  ASSERT_EQ(backend_.messages().size(), 2u);
  EXPECT_EQ(backend_.messages()[0].title, "Grave");
  EXPECT_EQ(reporter_.History.size(), 3u);
  // The fatal text joins the history with the end sentence, and the oldest entry is dropped to
  // stay at three.
  EXPECT_EQ(reporter_.History.back().Txt, "grave x  Press OK to end this application");

  // Shown with the history, which then starts afresh when asked to.
  reporter_.HistoryResetOnView = true;
  backend_.AnswerMessage(ui::button::kOk).AnswerMessage(ui::button::kOk);
  EXPECT_THROW(reporter_.RaiseWithMessage(200, "y"), ProgramHalt);
  // With HistoryResetOnView set, showing the history at the halt empties it.
  EXPECT_TRUE(reporter_.History.empty());
  reporter_.HistoryResetOnView = false;

  reporter_.HistoryThreshold = -1;
  for (int i = 0; i < 5; ++i) reporter_.RaiseWithMessage(44, "n");
  EXPECT_EQ(reporter_.History.size(), 5u);
  reporter_.ClearHistory();
  EXPECT_TRUE(reporter_.History.empty());
}

TEST_F(ErrorReporterTest, ProcedureNamesAreAStackOfThisThread) {
  reporter_.EnterProcedure("PRObu");
  reporter_.EnterProcedure("TYPbu");
  std::string seen_elsewhere = "unset";
  // Another thread sees an empty name: each thread keeps a procedure stack of its own.
  std::thread([&] { seen_elsewhere = reporter_.ProcedureName(); }).join();
  EXPECT_EQ(seen_elsewhere, "");
  EXPECT_EQ(reporter_.ProcedureName(), "TYPbu");
  reporter_.LeaveProcedure();
  EXPECT_EQ(reporter_.ProcedureName(), "PRObu");
  reporter_.LeaveProcedure();
  // A Leave on an empty stack does no harm.
  reporter_.LeaveProcedure();
  EXPECT_EQ(reporter_.ProcedureName(), "");
}

TEST_F(ErrorReporterTest, ATruncatedTableGivesItsWholeEntries) {
  std::string packed = PackMessageTable({{300, 5, "A", "first"}, {301, 5, "B", "second"}});
  // Cutting three bytes breaks only the last entry, so just the first of the two is added.
  packed.resize(packed.size() - 3);
  const size_t before = reporter_.Errors.size();
  reporter_.AppendMessageTable(packed);
  EXPECT_EQ(reporter_.Errors.size(), before + 1);
  // An empty table adds no entries.
  reporter_.AppendMessageTable("");
  EXPECT_EQ(reporter_.Errors.size(), before + 1);
}

}  // namespace
}  // namespace vaultara::framework

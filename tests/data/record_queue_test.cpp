/*
 * Checks RecordQueue, which keeps records in a position order and, once key lists are used, in
 * orderings by those keys, moving each record in and out through a record buffer. QueueFixture
 * declares a LONG id, a STRING(10) name, a REAL score and a CSTRING(8) code at fixed offsets,
 * fills the buffer before each Append or insert and reads it after FetchAt or FindKeyed. Failures
 * surface through the shared ErrorCode(), which is cleared before each test: 30 for a missing
 * entry or position, 75 for a bad key list and 7 for an absent queue.
 */
#include "data/queues/record_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/errors/error_state.h"
#include "data/values/field_compare.h"
#include "platform/in_memory_platform.h"

namespace vaultara::data {
namespace {

// Records of a LONG id, a STRING(10) name, a REAL score and a CSTRING(8) code;
// optionally followed by a STRING filler that makes them large enough to be
// stored compressed.
struct Row {
  int32_t id;
  std::string name;
  double score;
  std::string code;
};

class QueueFixture {
 public:
  // filler adds a trailing STRING of that length; 200 makes the record large enough for
  // CompressionMode() to report 2, as the stable-sort test checks.
  explicit QueueFixture(uint32_t filler = 0) {
    RecordDeclarationBuilder b;
    b.Long("Q:ID").String("Q:NAME", 10).Real("Q:SCORE").CString("Q:CODE", 8);
    if (filler > 0) b.String("Q:FILLER", filler);
    layout_ = b.Build();
    buffer_.assign(layout_.record_length, 0);
    // The queue is given pointers to layout_ and buffer_; queue_ is declared after them, so it is
    // destroyed first.
    queue_ = std::make_unique<RecordQueue>(&layout_, buffer_.data());
  }

  RecordQueue& q() { return *queue_; }
  const RecordDeclaration& layout() const { return layout_; }
  char* buffer() { return buffer_.data(); }

  // Clears the record, then writes each Row member at the offsets the declaration gives (0, 4, 14,
  // 22); the name is cut to 10 bytes and the code to 7, one short of the CSTRING's 8.
  void Set(const Row& r) {
    ClearRecord(layout_, buffer_.data(), 0);
    std::memcpy(buffer_.data(), &r.id, 4);
    std::memcpy(buffer_.data() + 4, r.name.data(), std::min<size_t>(r.name.size(), 10));
    std::memcpy(buffer_.data() + 14, &r.score, 8);
    std::memcpy(buffer_.data() + 22, r.code.data(), std::min<size_t>(r.code.size(), 7));
  }
  int32_t Id() const {
    int32_t id;
    std::memcpy(&id, buffer_.data(), 4);
    return id;
  }
  double Score() const {
    double score;
    std::memcpy(&score, buffer_.data() + 14, 8);
    return score;
  }
  // Every row passes through the one buffer, so afterwards the buffer holds the last row.
  void Add(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      Set(r);
      q().Append();
    }
  }
  // Ids of the entries in position order.
  std::vector<int32_t> Ids() {
    // Each FetchAt overwrites the buffer, so calling Ids discards whatever Set wrote last and
    // leaves the last entry current.
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= q().Count(); ++i) {
      q().FetchAt(i);
      ids.push_back(Id());
    }
    return ids;
  }

 private:
  RecordDeclaration layout_;
  std::vector<char> buffer_;
  std::unique_ptr<RecordQueue> queue_;
};

// Names repeat with different cases and the score 2.5 appears three times, so each key list below
// needs its later keys to break ties.
const std::vector<Row> kRows = {
    {1, "Carol", 2.5, "x"}, {2, "alice", 9.0, "b"}, {3, "Bob", 2.5, "a"},
    {4, "Alice", 1.0, "b"}, {5, "Carol", 7.0, "a"}, {6, "Bob", 2.5, "c"},
};

class RecordQueueTest : public ::testing::Test {
 protected:
  // ErrorCode takes no queue, so a code left by an earlier test is cleared first.
  void SetUp() override { ClearErrors(); }
};

TEST_F(RecordQueueTest, ReordersBySeveralFieldsAscendingAndDescending) {
  // Positive numbers sort ascending by that field, negative ones descending, with fields counted
  // from 1. With {3, -1} the scores order 1.0, 2.5, 7.0, 9.0 and the three 2.5 rows go by id
  // descending, giving 4, 6, 3, 1, 5, 2.
  struct Case {
    KeyList keys;
    std::vector<int32_t> ids;
  } cases[] = {
      {{2, 1}, {4, 3, 6, 1, 5, 2}},  // upper case sorts before lower case
      {{-2, 1}, {2, 1, 5, 3, 6, 4}},       {{3, -1}, {4, 6, 3, 1, 5, 2}},
      {{-3, 4}, {2, 5, 3, 6, 1, 4}},       {{4, -3, 2}, {5, 3, 2, 4, 6, 1}},
      {{1, 2, 0, -1}, {1, 2, 3, 4, 5, 6}},  // 0 ends the key list
  };
  for (const Case& c : cases) {
    // Each case gets a fresh fixture, so every key list sorts the rows in the order they were
    // added.
    QueueFixture f;
    f.Add(kRows);
    f.q().Reorder(c.keys);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(f.Ids(), c.ids) << ::testing::PrintToString(c.keys);
  }
}

TEST_F(RecordQueueTest, KeysByNameGiveSignsAndReportUnknownNames) {
  QueueFixture f;
  f.Add(kRows);
  // Names match in any case and may carry a leading + or -, with blanks after the commas; the Bob
  // and Carol ties go by id descending.
  f.q().Reorder("+q:name, -Q:ID");
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{4, 6, 3, 5, 1, 2}));

  // An unknown name, a sign with no name and a name with a suffix each report 75 without moving
  // the change stamp or the order.
  for (const char* bad : {"Q:NOPE", "+Q:NAME,-", "Q:NAME,Q:ID2"}) {
    uint32_t stamp = f.q().ChangeStamp();
    f.q().Reorder(bad);
    EXPECT_EQ(ErrorCode(), 75) << bad;
    EXPECT_EQ(f.q().ChangeStamp(), stamp) << bad;
  }
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{4, 6, 3, 5, 1, 2}));
}

// Sorting of many records, small and compressed, by several key lists in turn
// gives exactly what a stable sort of the current arrangement gives.
TEST_F(RecordQueueTest, ReorderIsAStableSortOfTheCurrentArrangement) {
  // Runs once with small records and once with the 200-byte filler that switches compression on.
  for (uint32_t filler : {0u, 200u}) {
    QueueFixture f(filler);
    std::mt19937 random(7);
    std::vector<Row> rows;
    // The empty name and the two cases of Ann give ties as well as case-sensitive ordering.
    const char* names[] = {"Ann", "ann", "Bo", "Cy", "", "Zed"};
    for (int32_t id = 1; id <= 300; ++id) {
      rows.push_back({id, names[random() % 6], static_cast<double>(random() % 5),
                      std::string(1, static_cast<char>('a' + random() % 3))});
    }
    f.Add(rows);
    EXPECT_EQ(f.q().CompressionMode(), filler ? 2 : 0);
    // The model is stable-sorted from its previous arrangement each time, matching Reorder, which
    // keeps equal entries in their current position order.
    std::vector<Row> model = rows;
    for (const KeyList& keys : std::vector<KeyList>{{2}, {3}, {-4, 2}, {-3}, {2, -1}}) {
      f.q().Reorder(keys);
      std::stable_sort(model.begin(), model.end(), [&](const Row& a, const Row& b) {
        for (int32_t k : keys) {
          int c = 0;
          switch (std::abs(k)) {
            case 1:
              c = (a.id > b.id) - (a.id < b.id);
              break;
            case 2:
              // Texts compare as if padded with blanks, which is how the queue must compare the
              // STRING and CSTRING fields for the orders to agree.
              c = CompareBlankPadded(a.name, b.name);
              break;
            case 3:
              c = (a.score > b.score) - (a.score < b.score);
              break;
            case 4:
              c = CompareBlankPadded(a.code, b.code);
              break;
          }
          // The first unequal key decides, and a negative key turns that into descending order.
          if (c != 0) return k < 0 ? c > 0 : c < 0;
        }
        return false;
      });
      std::vector<int32_t> expected;
      for (const Row& r : model) expected.push_back(r.id);
      ASSERT_EQ(f.Ids(), expected)
          << "filler " << filler << " keys " << ::testing::PrintToString(keys);
    }
  }
}

TEST_F(RecordQueueTest, InsertKeyedPlacesAfterEqualKeys) {
  QueueFixture f;
  for (const Row& r : std::vector<Row>{{1, "M", 0, ""},
                                       {2, "B", 0, ""},
                                       {3, "M", 0, ""},
                                       {4, "Z", 0, ""},
                                       {5, "M", 0, ""},
                                       {6, "A", 0, ""}}) {
    f.Set(r);
    // Each row goes after the rows with an equal name, and the buffer still holds the inserted row
    // afterwards.
    f.q().InsertKeyed({2});
    EXPECT_EQ(f.Id(), r.id);
  }
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{6, 2, 1, 3, 5, 4}));
  // The new entry is current: its position is where it went.
  f.Set({7, "M", 0, ""});
  // A, B, M, M and M stand before it, so the fourth M lands at position 6.
  f.q().InsertKeyed({2});
  EXPECT_EQ(f.q().CurrentPosition(), 6);
}

TEST_F(RecordQueueTest, InsertAtPlacesByPositionAndAppendsOutOfRange) {
  struct Case {
    int32_t position;
    std::vector<int32_t> ids;
  } cases[] = {
      {1, {9, 1, 2, 3}}, {3, {1, 2, 9, 3}}, {4, {1, 2, 3, 9}},
      {9, {1, 2, 3, 9}}, {0, {1, 2, 3, 9}}, {-3, {1, 2, 3, 9}},
  };
  // Positions 1 to Count insert before the entry there; Count + 1, 9, 0 and -3 all append.
  for (const Case& c : cases) {
    QueueFixture f;
    f.Add({{1, "a", 0, ""}, {2, "b", 0, ""}, {3, "c", 0, ""}});
    f.Set({9, "z", 0, ""});
    f.q().InsertAt(c.position);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(f.Ids(), c.ids) << c.position;
  }
}

TEST_F(RecordQueueTest, FindKeyedFindsTheFirstEqualKeyOrReportsEntryNotFound) {
  QueueFixture f;
  f.Add(kRows);
  f.Set({0, "Carol", 0, ""});
  // Only the name is compared, and the first Carol in name order is id 1, at position 1.
  f.q().FindKeyed({2});
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(f.Id(), 1);
  EXPECT_EQ(f.q().CurrentPosition(), 1);

  f.Set({0, "", 2.5, "c"});
  // Only id 6 has the code c, so it is found whatever its score.
  f.q().FindKeyed("-Q:CODE,Q:SCORE");
  EXPECT_EQ(f.Id(), 6);
  EXPECT_EQ(f.q().CurrentPosition(), 6);

  // A text key matches with trailing blanks ignored, never by prefix.
  f.Set({0, "Bob       ", 0, ""});
  f.q().FindKeyed({2});
  EXPECT_EQ(f.Id(), 3);
  f.Set({42, "Bo", 0, ""});
  f.q().FindKeyed({2});
  EXPECT_EQ(ErrorCode(), 30);
  EXPECT_EQ(f.Id(), 42);  // buffer unchanged
  // The failed look-up leaves the current position at 3, where Bob was found.
  EXPECT_EQ(f.q().CurrentPosition(), 3);

  // Without a key the whole record must match.
  f.Set(kRows[4]);
  // An empty key list compares the whole record, so kRows[4] is found at position 5.
  f.q().FindKeyed(KeyList{});
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(f.q().CurrentPosition(), 5);
}

TEST_F(RecordQueueTest, AppendAfterReorderGoesLastAndStaysFindable) {
  QueueFixture f;
  f.Add(kRows);
  // Reordering by id leaves ids 1 to 6 at positions 1 to 6, and the name look-up adds a name
  // ordering that the append must also keep up to date.
  f.q().Reorder({1});
  f.Set({0, "", 0, ""});
  f.q().FindKeyed({2});  // a second ordering, by name
  f.Set({35, "Bz", 0, ""});
  f.q().Append();
  EXPECT_EQ(f.q().CurrentPosition(), 7);
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 35}));
  for (const KeyList& keys : std::vector<KeyList>{{1}, {2, 1}}) {
    for (int32_t id : {1, 2, 3, 4, 5, 6, 35}) {
      // Id 35 stands at position 7 and every other id at its own number; each look-up uses the
      // keys of the entry just fetched and must land back on that entry.
      f.q().FetchAt(id == 35 ? 7 : id);
      f.q().FindKeyed(keys);
      EXPECT_EQ(ErrorCode(), 0);
      EXPECT_EQ(f.Id(), id);
    }
  }
}

TEST_F(RecordQueueTest, RewriteKeepsThePositionAndMovesTheEntryInOtherOrderings) {
  QueueFixture f;
  f.Add(kRows);
  f.q().Reorder({1});
  f.Set({0, "", 0, ""});
  f.q().FindKeyed({2});  // keeps an ordering by name
  // Position 2 holds id 2, alice; the rewrite changes both its id and its name in place.
  f.q().FetchAt(2);
  int32_t id = 99;
  std::memcpy(f.buffer(), &id, 4);
  std::memcpy(f.buffer() + 4, "Zack      ", 10);
  f.q().Rewrite();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{1, 99, 3, 4, 5, 6}));

  f.Set({0, "Zack", 0, ""});
  f.q().FindKeyed({2});
  EXPECT_EQ(f.Id(), 99);
  EXPECT_EQ(f.q().CurrentPosition(), 2);
  // The old name is gone from the name ordering.
  f.Set({0, "alice", 0, ""});
  f.q().FindKeyed({2});
  EXPECT_EQ(ErrorCode(), 30);
  // By id the sorted order is gone; a look-up by id still finds every entry.
  for (int32_t wanted : {1, 3, 99, 6}) {
    std::memcpy(f.buffer(), &wanted, 4);
    f.q().FindKeyed({1});
    EXPECT_EQ(ErrorCode(), 0) << wanted;
    EXPECT_EQ(f.Id(), wanted);
  }
}

TEST_F(RecordQueueTest, RemoveTakesTheCurrentEntryOutOfEveryOrdering) {
  QueueFixture f;
  f.Add(kRows);
  // Descending by id, the positions hold ids 6, 5, 4, 3, 2, 1.
  f.q().Reorder({-1});
  f.Set({0, "Bob", 0, ""});
  f.q().FindKeyed({2});
  EXPECT_EQ(f.Id(), 6);  // by name, then by the position order's arrangement
  f.q().Remove();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(f.q().CurrentPosition(), 0);
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{5, 4, 3, 2, 1}));
  f.Set({0, "Bob", 0, ""});
  f.q().FindKeyed({2});
  // With id 6 gone, the first Bob by name is id 3.
  EXPECT_EQ(f.Id(), 3);
  f.q().Remove();
  f.q().FindKeyed({2});
  EXPECT_EQ(ErrorCode(), 30);
  f.q().RemoveAll();
  EXPECT_EQ(f.q().Count(), 0);
  f.Add({{7, "a", 0, ""}, {8, "b", 0, ""}});
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{7, 8}));
}

TEST_F(RecordQueueTest, ChangeStampMovesOnEveryChangeAndOnlyThen) {
  QueueFixture f;
  f.Add(kRows);
  // Steps run in order on one queue, so each sees the state the one before left: after remove
  // there is no current entry, so the second remove fails, and field 5 does not exist in the
  // four-field record. A reorder by unchanged keys and a RemoveAll of an empty queue still count
  // as changes.
  struct Step {
    const char* what;
    std::function<void(QueueFixture&)> run;
    uint32_t moves;
  } steps[] = {
      {"append", [](QueueFixture& x) { x.q().Append(); }, 1},
      {"insert at", [](QueueFixture& x) { x.q().InsertAt(2); }, 1},
      {"insert keyed", [](QueueFixture& x) { x.q().InsertKeyed({2}); }, 1},
      {"rewrite", [](QueueFixture& x) { x.q().Rewrite(); }, 1},
      {"reorder", [](QueueFixture& x) { x.q().Reorder({-1}); }, 1},
      {"reorder again", [](QueueFixture& x) { x.q().Reorder({-1}); }, 1},
      {"fetch", [](QueueFixture& x) { x.q().FetchAt(3); }, 0},
      {"find", [](QueueFixture& x) { x.q().FindKeyed({1}); }, 0},
      {"remove", [](QueueFixture& x) { x.q().Remove(); }, 1},
      {"failed remove", [](QueueFixture& x) { x.q().Remove(); }, 0},
      {"failed fetch", [](QueueFixture& x) { x.q().FetchAt(99); }, 0},
      {"bad key", [](QueueFixture& x) { x.q().InsertKeyed({5}); }, 0},
      {"remove all", [](QueueFixture& x) { x.q().RemoveAll(); }, 1},
      {"remove all of none", [](QueueFixture& x) { x.q().RemoveAll(); }, 1},
  };
  for (const Step& s : steps) {
    const uint32_t before = f.q().ChangeStamp();
    s.run(f);
    EXPECT_EQ(f.q().ChangeStamp(), before + s.moves) << s.what;
  }
}

TEST_F(RecordQueueTest, BadPositionsAndKeysReportErrorsAndChangeNothing) {
  QueueFixture f;
  EXPECT_EQ(f.q().Count(), 0);
  f.Add(kRows);
  f.q().FetchAt(4);
  // Each case starts with a probe record in the buffer and must leave it there along with all six
  // entries; fetch zero is the only case that also clears the current position, which the two
  // cases after it rely on.
  struct Case {
    const char* what;
    std::function<void(QueueFixture&)> run;
    int32_t error;
    int32_t current_after;
  } cases[] = {
      {"fetch beyond", [](QueueFixture& x) { x.q().FetchAt(7); }, 30, 4},
      {"fetch negative", [](QueueFixture& x) { x.q().FetchAt(-1); }, 30, 4},
      {"key field beyond",
       [](QueueFixture& x) {
         // Field 5 lies beyond the four declared fields; -9 and INT32_MIN, whose magnitude has no
         // int32_t value, are out of range too.
         x.q().Reorder({1, 5});
       },
       75, 4},
      {"negative key beyond", [](QueueFixture& x) { x.q().FindKeyed({-9}); }, 75, 4},
      {"smallest key", [](QueueFixture& x) { x.q().InsertKeyed({INT32_MIN}); }, 75, 4},
      {"unknown name", [](QueueFixture& x) { x.q().FindKeyed("Q:WHO"); }, 75, 4},
      {"fetch zero", [](QueueFixture& x) { x.q().FetchAt(0); }, 30, 0},
      {"rewrite without current", [](QueueFixture& x) { x.q().Rewrite(); }, 30, 0},
      {"remove without current", [](QueueFixture& x) { x.q().Remove(); }, 30, 0},
  };
  for (const Case& c : cases) {
    f.Set({77, "probe", 0, ""});
    c.run(f);
    EXPECT_EQ(ErrorCode(), c.error) << c.what;
    EXPECT_EQ(f.Id(), 77) << c.what;
    EXPECT_EQ(f.q().CurrentPosition(), c.current_after) << c.what;
    EXPECT_EQ(f.q().Count(), 6) << c.what;
  }
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  // The next operation that succeeds clears the error.
  f.q().FetchAt(1);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(RecordQueueTest, AnAbsentQueueReportsMemoryCorrupted) {
  // A queue built without a declaration or buffer reports 7 on every operation, while Count and
  // CurrentPosition read 0.
  RecordQueue absent;
  for (auto run : std::vector<std::function<void()>>{
           [&] { absent.Append(); }, [&] { absent.FetchAt(1); }, [&] { absent.Reorder({1}); },
           [&] { absent.Remove(); }, [&] { absent.RemoveAll(); }}) {
    ClearErrors();
    run();
    EXPECT_EQ(ErrorCode(), 7);
  }
  EXPECT_EQ(absent.Count(), 0);
  EXPECT_EQ(absent.CurrentPosition(), 0);
}

TEST_F(RecordQueueTest, KeyListsUseTheirFirstSixteenFields) {
  QueueFixture f;
  f.Add(kRows);
  // Fifteen name keys followed by an id key act as {2, 1}; if the 17th entry were read, field 99
  // would be unknown and report 75.
  KeyList keys(16, 2);
  keys[15] = 1;
  keys.push_back(99);  // the 17th is never looked at
  f.q().Reorder(keys);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(f.Ids(), (std::vector<int32_t>{4, 3, 6, 1, 5, 2}));
}

TEST_F(RecordQueueTest, SeventeenKeyListsInTurnKeepThePositionOrder) {
  QueueFixture f;
  f.Add(kRows);
  f.q().Reorder({-2, 1});
  // After Reorder({-2, 1}) position 3 holds id 5, Carol, whose id and score of 7.0 are both
  // unique, so every list below finds that entry.
  const std::vector<int32_t> positions = f.Ids();
  std::vector<KeyList> lists;
  // Eight signed first keys, each followed by the id or the score, make 16 lists and {4, 3, 2} is
  // the 17th; the loop runs through them twice.
  for (int32_t a : {1, -1, 2, -2, 3, -3, 4, -4}) {
    for (int32_t b : {1, 3}) lists.push_back({a, b});
  }
  lists.push_back({4, 3, 2});
  ASSERT_EQ(lists.size(), 17u);
  for (int round = 0; round < 2; ++round) {
    for (const KeyList& keys : lists) {
      f.q().FetchAt(3);
      f.q().FindKeyed(keys);
      EXPECT_EQ(ErrorCode(), 0);
      EXPECT_EQ(f.Id(), positions[2]);
      EXPECT_EQ(f.q().CurrentPosition(), 3);
    }
  }
  // Building and using all these orderings must leave the position order as it was.
  EXPECT_EQ(f.Ids(), positions);
}

TEST_F(RecordQueueTest, LargeRecordsComeBackExactlyAsAdded) {
  // 200-byte records of mostly blank texts, with texts ending in blanks and
  // zero-terminated texts with data after their terminator.
  RecordDeclarationBuilder b;
  // The fields take 4 + 120 + 30 + 20 + 26 = 200 bytes, which puts L:NOTE at 4, L:TAG at 124 and
  // L:P at 154.
  b.Long("L:ID").String("L:NOTE", 120).CString("L:TAG", 30).PString("L:P", 20).String("L:END", 26);
  RecordDeclaration layout = b.Build();
  ASSERT_EQ(layout.record_length, 200u);
  std::vector<char> buffer(200);
  RecordQueue q(&layout, buffer.data());
  EXPECT_EQ(q.CompressionMode(), 2);
  std::vector<std::vector<char>> added;
  for (int32_t i = 0; i < 40; ++i) {
    ClearRecord(layout, buffer.data(), 0);
    std::memcpy(buffer.data(), &i, 4);
    std::string note = std::string(static_cast<size_t>(i), 'n') + std::string(3, ' ');
    std::memcpy(buffer.data() + 4, note.data(), std::min<size_t>(note.size(), 120));
    // The tag's terminator is byte 127, and garbage follows it in the field.
    std::memcpy(buffer.data() + 124, "tag\0garbage", 11);
    buffer[154] = static_cast<char>(i % 20);
    std::memset(buffer.data() + 155, 'p', 19);
    if (i % 3 == 0) std::memset(buffer.data() + 4, static_cast<char>(i), 120);  // incompressible
    q.Append();
    added.push_back(buffer);
  }
  for (int32_t i = 0; i < 40; ++i) {
    q.FetchAt(i + 1);
    ASSERT_EQ(ErrorCode(), 0);
    const std::vector<char>& want = added[static_cast<size_t>(i)];
    // Fields are compared by their ElementText and the id by its raw bytes.
    for (const FieldDescriptor& fd : layout.fields) {
      EXPECT_EQ(ElementText(fd.type, buffer.data() + fd.offset, fd.size),
                ElementText(fd.type, want.data() + fd.offset, fd.size))
          << fd.label << " of " << i;
    }
    EXPECT_EQ(std::memcmp(buffer.data(), want.data(), 4), 0);
  }
  // A whole-record look-up matches whatever lies behind a terminator.
  std::memcpy(buffer.data() + 128, "XYZ", 3);
  q.FindKeyed(KeyList{});
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(q.CurrentPosition(), 40);
}

TEST_F(RecordQueueTest, TextsUnderAnOverlayKeepEveryByte) {
  // A STRING declared OVER a CSTRING: the CSTRING's tail is the STRING's
  // value, so compression must not clear it.
  RecordDeclarationBuilder b;
  // O:ID takes 4 bytes, O:C 40 at offset 4 with O:S over it and O:PAD 100, making 144 bytes, and
  // the queue reports compression mode 1.
  b.Long("O:ID").CString("O:C", 40).Over("O:C").String("O:S", 40).String("O:PAD", 100);
  RecordDeclaration layout = b.Build();
  std::vector<char> buffer(layout.record_length);
  RecordQueue q(&layout, buffer.data());
  EXPECT_EQ(q.CompressionMode(), 1);
  ClearRecord(layout, buffer.data(), 0);
  // The bytes cdefgh lie past the CSTRING's terminator and must come back unchanged.
  std::memcpy(buffer.data() + 4, "ab\0cdefgh", 9);
  const std::vector<char> added = buffer;
  q.Append();
  // Filling the buffer with x shows that FetchAt rewrites every byte.
  std::fill(buffer.begin(), buffer.end(), 'x');
  q.FetchAt(1);
  EXPECT_EQ(buffer, added);
}

TEST_F(RecordQueueTest, CreateQueueOwnsItsBuffer) {
  RecordDeclarationBuilder b;
  b.Long("C:N").String("C:S", 4);
  // CreateQueue gives the queue its own buffer, cleared so that the STRING starts as four blanks.
  std::unique_ptr<RecordQueue> q = CreateQueue(b.Build());
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->RecordSize(), 8u);
  EXPECT_EQ(q->FieldCount(), 2);
  EXPECT_EQ(std::string(q->Buffer() + 4, 4), "    ");
  for (int32_t n : {3, 1, 2}) {
    std::memcpy(q->Buffer(), &n, 4);
    // Inserted descending by id, 3, 1 and 2 end up in the order 3, 2, 1.
    q->InsertKeyed({-1});
  }
  q->FetchAt(1);
  int32_t first;
  std::memcpy(&first, q->Buffer(), 4);
  EXPECT_EQ(first, 3);
  // DestroyQueue also resets the caller's pointer.
  DestroyQueue(q);
  EXPECT_EQ(q, nullptr);
}

TEST_F(RecordQueueTest, ChangeStampStartsFromTheGivenClock) {
  RecordDeclarationBuilder b;
  b.Long("C:N");
  const RecordDeclaration layout = b.Build();
  std::vector<char> buffer(layout.record_length);
  platform::InMemoryPlatform clock;
  platform::LocalTime now;
  now.second = 1;  // 00:00:01.00, 100 hundredths into the day
  clock.SetTime(now);
  RecordQueue q(&layout, buffer.data(), clock);
  std::unique_ptr<RecordQueue> created = CreateQueue(layout, clock);
  ASSERT_NE(created, nullptr);
  // Two queues started at the same clock time get equal stamps, and a queue started at midnight
  // starts its stamp at 0.
  EXPECT_EQ(created->ChangeStamp(), q.ChangeStamp());
  now.second = 0;  // midnight
  clock.SetTime(now);
  EXPECT_EQ(RecordQueue(&layout, buffer.data(), clock).ChangeStamp(), 0u);
  EXPECT_NE(q.ChangeStamp(), 0u);
}

// Many look-ups by one key switch an ordering to its hash index; from then on
// every look-up, insertion, rewrite and removal must still find exactly what
// a sorted list would: the first entry of the equal run, or nothing.
TEST_F(RecordQueueTest, LookUpsGiveTheSameEntriesOnceHashed) {
  struct Model {
    KeyList keys;
    std::vector<Row> sorted;  // the ordering: by key, equal keys as they came
  };
  // Returns the sign of a against b under keys, with descending keys flipping it; the score, field
  // 3, is never compared, so scores are free to serve as serial numbers.
  auto compare = [](const KeyList& keys, const Row& a, const Row& b) {
    for (int32_t k : keys) {
      int c = 0;
      if (std::abs(k) == 1) c = (a.id > b.id) - (a.id < b.id);
      if (std::abs(k) == 2) c = CompareBlankPadded(a.name, b.name);
      if (std::abs(k) == 4) c = CompareBlankPadded(a.code, b.code);
      if (c != 0) return k < 0 ? -c : c;
    }
    return 0;
  };
  // Inserts before the first row that sorts after r, so r follows every row equal to it, as
  // InsertKeyed does.
  auto insert = [&](Model& m, const Row& r) {
    auto at = std::find_if(m.sorted.begin(), m.sorted.end(),
                           [&](const Row& x) { return compare(m.keys, r, x) < 0; });
    m.sorted.insert(at, r);
  };
  // Scores are serial numbers here: they tell entries with equal keys apart.
  auto find = [](Model& m, double serial) {
    return std::find_if(m.sorted.begin(), m.sorted.end(),
                        [&](const Row& x) { return x.score == serial; });
  };
  // Key 1 is a single LONG (narrow), key 4,2 a CSTRING(8) and a STRING(10)
  // (wide); both qualify for a hash index.
  std::vector<Model> models = {{{1}, {}}, {{-4, 2}, {}}};
  // "ab" and "ab " compare equal once blank-padded, while "Ann" and "ann" differ by case, so equal
  // runs form under both key lists.
  const char* codes[] = {"ab", "ab ", "b", "", "zz"};
  const char* names[] = {"Ann", "ann", "Bo"};
  std::mt19937 random(11);
  double serial = 0;
  auto random_row = [&] {
    // Ids from 0 to 59 spread over 80 or more rows give both hits and misses; each row takes the
    // next serial as its score.
    return Row{static_cast<int32_t>(random() % 60), names[random() % 3], ++serial,
               codes[random() % 5]};
  };
  QueueFixture f;
  for (int i = 0; i < 80; ++i) {
    Row r = random_row();
    f.Set(r);
    f.q().Append();
    for (Model& m : models) insert(m, r);
  }
  // One look-up per key list creates both orderings before the random steps; the position order is
  // not modelled.
  for (Model& m : models) f.q().FindKeyed(m.keys);  // both orderings exist from here on
  for (int step = 0; step < 1500; ++step) {
    Model& m = models[random() % 2];
    Row probe = random_row();
    f.Set(probe);
    // The model's answer is the first row with an equal key; the queue must return that row, or
    // report 30 when there is none.
    f.q().FindKeyed(m.keys);
    auto first = std::find_if(m.sorted.begin(), m.sorted.end(),
                              [&](const Row& x) { return compare(m.keys, probe, x) == 0; });
    if (first == m.sorted.end()) {
      ASSERT_EQ(ErrorCode(), 30) << step;
      continue;
    }
    ASSERT_EQ(ErrorCode(), 0) << step;
    ASSERT_EQ(f.Score(), first->score) << step;
    switch (random() % 6) {
      case 0: {  // remove what was found
        f.q().Remove();
        const double removed = first->score;
        // The removed entry leaves every ordering, and each model finds it by its serial.
        for (Model& each : models) each.sorted.erase(find(each, removed));
        break;
      }
      case 1: {  // rewrite it with other keys
        Row changed = random_row();
        const double old_serial = f.Score();
        f.Set(changed);
        f.q().Rewrite();
        for (Model& each : models) {
          auto at = find(each, old_serial);
          // A rewrite that keeps an ordering's keys leaves the entry where it stands there;
          // otherwise the entry moves to the end of its new equal run.
          if (compare(each.keys, *at, changed) == 0) {
            *at = changed;
          } else {
            each.sorted.erase(at);
            insert(each, changed);
          }
        }
        break;
      }
      case 2:
      case 3: {  // add by the other key, which sorts in every ordering
        Row added = random_row();
        f.Set(added);
        f.q().InsertKeyed(models[0].keys);
        // The model inserts into each ordering after its equal keys, and the queue must match this
        // for both key lists.
        for (Model& each : models) insert(each, added);
        break;
      }
      default:
        break;
    }
    ASSERT_EQ(ErrorCode(), 0) << step;
  }
  // The seeded run must end with more than the 80 starting rows.
  EXPECT_GT(f.q().Count(), 80);
}

TEST_F(RecordQueueTest, AHashedPositionOrderFollowsEntriesPlacedAtTheStartOfARun) {
  QueueFixture f;
  // Ids go 0, 0, 1, 1 and so on up to 24, 24 with scores 1 to 50, so id 10 holds positions 21 and
  // 22 with scores 21 and 22.
  for (int32_t i = 0; i < 50; ++i) f.Add({{i / 2, "", static_cast<double>(i + 1), ""}});
  f.q().Reorder({1});
  auto first_score_of = [&](int32_t id) {
    f.Set({id, "", 0, ""});
    f.q().FindKeyed({1});
    EXPECT_EQ(ErrorCode(), 0);
    return f.Score();
  };
  // Seventy look-ups by id switch the id ordering to its hash index before the changes below.
  for (int i = 0; i < 70; ++i) first_score_of(3);
  // Id 10 first stands at position 21; an entry placed there keeps the order.
  f.Set({10, "", 999, ""});
  // Placed before the id-10 run, the new entry must become the one found first.
  f.q().InsertAt(21);
  EXPECT_EQ(first_score_of(10), 999);
  EXPECT_EQ(f.q().CurrentPosition(), 21);
  f.Set({10, "", 555, ""});
  // Rewriting the current entry at position 21 keeps it first in its run.
  f.q().Rewrite();
  EXPECT_EQ(first_score_of(10), 555);
  // Removing it leaves the entries with scores 21 and 22, and removing those in turn empties the
  // run.
  f.q().Remove();
  EXPECT_EQ(first_score_of(10), 21);
  f.q().Remove();
  EXPECT_EQ(first_score_of(10), 22);
  f.q().Remove();
  f.Set({10, "", 0, ""});
  f.q().FindKeyed({1});
  EXPECT_EQ(ErrorCode(), 30);
}

TEST_F(RecordQueueTest, ARecordOfNoFieldsStillCounts) {
  // A declaration with no fields gives records with nothing in them to compare.
  RecordDeclaration nothing;
  char buffer[1] = {};
  RecordQueue q(&nothing, buffer);
  q.Append();
  q.Append();
  q.FetchAt(2);
  EXPECT_EQ(ErrorCode(), 0);
  // With no fields every record matches, so the first entry is found.
  q.FindKeyed(KeyList{});
  EXPECT_EQ(q.CurrentPosition(), 1);
  // Field 1 does not exist, so 75 is reported and both entries remain.
  q.Reorder({1});
  EXPECT_EQ(ErrorCode(), 75);
  EXPECT_EQ(q.Count(), 2);
}

}  // namespace
}  // namespace vaultara::data

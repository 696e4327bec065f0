// The details pane over a vendor record, as the vendor browse shows it, read
// back from the text box that shows it.
#include "app/windows/details_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/values/record_declaration.h"
#include "ui/control_declaration.h"
#include "ui/headless/headless_backend.h"
#include "ui/window_engine.h"

namespace vaultara::app {
namespace {

using ui::HeadlessBackend;

// The control number handed to Create and read back through Shows, so the pane and the checks
// address the same text box declared in SetUp.
constexpr int kPane = 1;

// Splits on '\n' and drops one trailing '\r' from every piece but the last, so "a\r\nb" gives
// {"a", "b"}. The piece after the final newline is always pushed, so an empty text gives {""} and
// a text ending in a newline gives a trailing empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
    lines.push_back(text.substr(start, at - start));
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
  }
  lines.push_back(text.substr(start));
  return lines;
}

class DetailsPaneTest : public ::testing::Test {
 protected:
  // Each test gets a fresh 300 by 200 window holding one read-only text box; the ASSERT keeps a
  // test from running on a null window.
  void SetUp() override {
    ui::WindowDeclaration d;
    d.title = "Vendors";
    d.width = 300;
    d.height = 200;
    ui::ControlDeclaration text;
    text.kind = static_cast<int>(ui::ControlKind::kTextBox);
    text.entry_settings = ui::entry_setting::kReadOnly;
    d.controls = {text};
    window_ = engine_.Open(d).window;
    ASSERT_NE(window_, nullptr);
  }

  // Binds a field of the vendor declaration to its place in record_, so values stored after the
  // pane is built show on the next Rebuild.
  ui::UseVariable Field(const char* label) {
    return ui::UseVariable::OfField(&vendor_, vendor_.Find(label), record_.data());
  }
  void Set(const char* label, const std::string& value) { Field(label).StoreText(value); }

  // The vendor browse's pane.
  void BuildVendorPane() {
    // The 2000 caps the pane's text: the last test gives it 8000 characters of notes and reads
    // back exactly 2000.
    pane_.Create(*window_, kPane, 2000);
    pane_.AddFieldLine("Vendor:", "@s60", Field("VEN:NAME"));
    pane_.AddMultiLine("Address:", Field("VEN:ADDRESS"), true);
    pane_.AddFieldLine("Phone:", "@s100", Field("VEN:PHONE"));
    pane_.AddFieldLine("FAX:", "@s100", Field("VEN:FAX"));
    pane_.AddFieldLine("E-Mail:", "@s100", Field("VEN:EMAIL"));
    pane_.AddFieldLine("URL:", "@s100", Field("VEN:URL"));
    pane_.AddMultiLine("Notes:", ui::UseVariable::OfText(&notes_, 8000), true);
    pane_.FinishLayout();
  }

  // Where each line's text after its leading label and tabs starts, in
  // pixels, expanding tabs to the next stop as the text box does.
  int ValueColumn(const std::string& line) {
    // A tab stop is eight '1's wide. The label is measured up to the first tab, and each tab moves
    // x to the next multiple of the stop, even when x already sits on one. With a stop of 56: a
    // 60-wide label reaches 112 after one tab, while a 112-wide label reaches 168. A line without
    // a tab gives -1.
    const int stop = window_->TextWidth("11111111");
    const size_t first_tab = line.find('\t');
    if (first_tab == std::string::npos) return -1;
    int x = window_->TextWidth(line.substr(0, first_tab));
    size_t i = first_tab;
    for (; i < line.size() && line[i] == '\t'; ++i) x = (x / stop + 1) * stop;
    return x;
  }

  data::RecordDeclaration vendor_ = data::RecordDeclarationBuilder()
                                        .Long("VEN:SYSID")
                                        .String("VEN:NAME", 60)
                                        .String("VEN:ADDRESS", 500)
                                        .String("VEN:PHONE", 60)
                                        .String("VEN:FAX", 60)
                                        .String("VEN:EMAIL", 60)
                                        .String("VEN:URL", 100)
                                        .Long("VEN:SINCE")
                                        .Build();
  // The buffer starts as spaces; each test clears it through the declaration before using it.
  std::vector<char> record_ = std::vector<char>(vendor_.record_length, ' ');
  std::string notes_;
  HeadlessBackend backend_;
  ui::WindowEngine engine_{backend_};
  std::unique_ptr<ui::Window> window_;
  DetailsPane pane_;
};

// Ten lines: one each for Vendor, Phone, FAX, E-Mail and URL, three for the address and two for
// the notes.
TEST_F(DetailsPaneTest, ValuesLineUpInOneColumnAndContinuationLinesAreIndented) {
  data::ClearRecord(vendor_, record_.data(), 0);
  BuildVendorPane();
  Set("VEN:NAME", "Acme Tools");
  Set("VEN:ADDRESS", "1 High Street\r\nSpringfield\r\nUtopia");
  Set("VEN:PHONE", "555-0100");
  Set("VEN:URL", "https://acme.example");
  notes_ = "first\nsecond";
  pane_.Rebuild();

  // "Address:" is the widest label: the column is the next stop after it.
  const int stop = window_->TextWidth("11111111");
  // For example, with a stop of 56 and "Address:" 50 wide, the column is 56 and the pane needs one
  // tab.
  const int column = (window_->TextWidth("Address:") / stop + 1) * stop;
  EXPECT_EQ(pane_.TabCount(), column / stop);
  const std::vector<std::string> lines = Lines(pane_.Text());
  ASSERT_EQ(lines.size(), 10u) << pane_.Text();
  const std::string indent(pane_.TabCount(), '\t');
  EXPECT_EQ(lines[2], indent + "Springfield");
  EXPECT_EQ(lines[3], indent + "Utopia");
  EXPECT_EQ(lines[9], indent + "second");
  // Continuation lines have no label, so their tabs start from 0 and must still land on the same
  // column.
  for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
    EXPECT_EQ(ValueColumn(lines[i]), column) << i << ": " << lines[i];
  }
  EXPECT_EQ(lines[0].substr(lines[0].find_last_of('\t') + 1), "Acme Tools");
  EXPECT_EQ(lines[5], "FAX:" + std::string(pane_.TabCount(), '\t'));  // blank: the label alone
  EXPECT_EQ(HeadlessBackend::Shows(*window_, kPane), pane_.Text());
}

TEST_F(DetailsPaneTest, ALabelEndingExactlyOnATabStopStillReachesTheColumn) {
  // Labels of every width from one stop to three stops and a bit: each value
  // must start in the one column, whatever the label's width.
  data::ClearRecord(vendor_, record_.data(), 0);
  pane_.Create(*window_, kPane, 2000);
  const int stop = window_->TextWidth("11111111");
  std::vector<std::string> labels;
  // Each base label is tried with three endings, so the widths step finely past every stop up to
  // just beyond three stops.
  for (std::string label = "1"; window_->TextWidth(label + ":") <= 3 * stop + 2; label += "1") {
    for (const char* tail : {":", "l:", "ll:"}) labels.push_back(label + tail);
  }
  for (const std::string& label : labels) pane_.AddFieldLine(label, "", Field("VEN:NAME"));
  pane_.FinishLayout();
  Set("VEN:NAME", "x");
  pane_.Rebuild();
  const std::vector<std::string> lines = Lines(pane_.Text());
  ASSERT_EQ(lines.size(), labels.size());
  bool met_two_stops = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // At least one label must end exactly on a stop, the case where the next tab jumps a whole
    // stop.
    met_two_stops = met_two_stops || window_->TextWidth(labels[i]) == 2 * stop;
    // The expected column counts the pane's tabs from the left edge, so no label may reach past
    // it.
    EXPECT_EQ(ValueColumn(lines[i]), pane_.TabCount() * stop) << lines[i];
  }
  EXPECT_TRUE(met_two_stops);
}

TEST_F(DetailsPaneTest, LabelsSeparatorsDatesAndCapacity) {
  data::ClearRecord(vendor_, record_.data(), 0);
  pane_.Create(*window_, kPane, 2000);
  pane_.AddFieldLine("Vendor", "@s60", Field("VEN:NAME"));  // gains its ":"
  pane_.AddSeparator(" ");
  pane_.AddFieldLine("Since:", "@d17b", Field("VEN:SINCE"));
  pane_.AddSeparator(" ");
  pane_.AddSeparator(" ");
  pane_.AddMultiLine("Notes:", ui::UseVariable::OfText(&notes_, 8000), true);
  pane_.FinishLayout();
  Set("VEN:NAME", "Acme");
  notes_ = std::string(8000, 'n');
  pane_.Rebuild();
  const std::vector<std::string> lines = Lines(pane_.Text());
  // Six lines: Vendor, one separator line, Since, two separator lines and the notes cut down to
  // the cap.
  ASSERT_EQ(lines.size(), 6u);
  const std::string tabs(pane_.TabCount(), '\t');
  EXPECT_EQ(lines[0], "Vendor:" + tabs + "Acme");
  EXPECT_EQ(lines[1], "");               // one separator: one empty line
  EXPECT_EQ(lines[2], "Since:" + tabs);  // a date of 0 with "b" shows nothing
  EXPECT_EQ(lines[3], "");               // two: two
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(pane_.Text().size(), 2000u);
  EXPECT_EQ(HeadlessBackend::Shows(*window_, kPane).size(), 2000u);

  // A date shows through its picture, left-aligned.
  Field("VEN:SINCE").StoreNumber("4");  // 1 January 1801
  notes_.clear();
  // Clearing the notes keeps the date line clear of the capacity cut.
  pane_.Rebuild();
  const std::string since = Lines(pane_.Text())[2];
  EXPECT_NE(since.find_last_of('\t'), std::string::npos);
  EXPECT_FALSE(since.substr(since.find_last_of('\t') + 1).empty());
  EXPECT_NE(since.substr(since.find_last_of('\t') + 1)[0], ' ');
}

}  // namespace
}  // namespace vaultara::app

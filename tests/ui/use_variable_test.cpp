/*
 * Checks UseVariable, the binding between a control and the value it edits, against fields of a
 * declared record buffer and against plain variables. Each case stores text through the binding,
 * reads it back and formats it through a compiled picture, so field widths, truncation and numeric
 * conversion show in the expected strings. Unbound bindings read empty and ignore stores.
 */
#include "ui/use_variable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/pictures/picture_compiler.h"

namespace vaultara::ui {
namespace {

// A record of every kind of field a control may be bound to.
struct Record {
  Record() {
    layout = data::RecordDeclarationBuilder()
                 .String("R:NAME", 10)
                 .CString("R:NOTE", 8)
                 .PString("R:CODE", 6)
                 .Long("R:ID")
                 .Byte("R:FLAG")
                 .Real("R:RATE")
                 .Decimal("R:PRICE", 7, 2)
                 .PDecimal("R:TOTAL", 9, 3)
                 .Date("R:WHEN")
                 .Build();
    // The buffer is sized to the layout's record length and then cleared, so each field starts
    // from its empty value before a case stores into it.
    buffer.assign(layout.record_length, '\0');
    data::ClearRecord(layout, buffer.data(), 0);
  }
  UseVariable Field(const char* name) {
    // The binding points into buffer, so a store through it changes the shared record bytes.
    return UseVariable::OfField(&layout, layout.Find(name), buffer.data());
  }
  data::RecordDeclaration layout;
  std::vector<char> buffer;
};

TEST(UseVariableTest, RecordFieldsStoreAndShowTheirValues) {
  Record r;
  // The cases show the width limits: R:NAME holds 10 characters, so "Bank account" reads back as
  // "Bank accou"; R:FLAG keeps 300 - 256 = 44; and R:PRICE keeps two decimals, so 1234.567 becomes
  // 1234.57.
  struct Case {
    const char* field;
    const char* stored;
    const char* text;     // read back as text
    const char* picture;  // shown through it
    const char* shown;
  } cases[] = {
      {"R:NAME", "Bank account", "Bank accou", "@s12", "Bank accou  "},
      {"R:NOTE", "abcdefghij", "abcdefg", "@s7", "abcdefg"},
      {"R:CODE", "xyz", "xyz", "@s3", "xyz"},
      {"R:ID", "-42", "-42", "@n-6", "   -42"},
      {"R:FLAG", "300", "44", "@n3", " 44"},  // a BYTE keeps its low eight bits
      {"R:RATE", "2.5", "2.5", "@n6.2", "  2.50"},
      {"R:PRICE", "1234.567", "1234.57", "@n9.2", " 1,234.57"},
      {"R:TOTAL", "-0.5", "-0.5", "@n-8.3", "  -0.500"},
      {"R:WHEN", "4", "4", "@d2", " 1/01/1801"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    UseVariable v = r.Field(c.field);
    ASSERT_TRUE(v.bound());
    v.StoreText(c.stored);
    EXPECT_EQ(v.Text(), c.text);
    data::PictureTemplate picture = data::CompilePicture(c.picture);
    EXPECT_EQ(v.Show(&picture), c.shown);
  }
  EXPECT_TRUE(r.Field("R:NAME").HoldsText());
  EXPECT_FALSE(r.Field("R:PRICE").HoldsText());
  EXPECT_EQ(r.Field("R:ID").Number(), -42);
}

TEST(UseVariableTest, PlainVariables) {
  std::string text = "old";
  char fixed[6];
  std::memset(fixed, 'x', sizeof fixed);
  int32_t number = 0;
  double real = 0;
  UseVariable t = UseVariable::OfText(&text, 4);
  t.StoreText("abcdef");
  EXPECT_EQ(text, "abcd");  // cut to what it holds
  UseVariable f = UseVariable::OfFixedText(fixed, sizeof fixed);
  f.StoreText("ab");
  // Fixed text is padded with spaces to its full size, and Text gives it back without them.
  EXPECT_EQ(std::string(fixed, sizeof fixed), "ab    ");
  EXPECT_EQ(f.Text(), "ab");
  UseVariable n = UseVariable::OfLong(&number);
  n.StoreText("17.9");
  // A long drops the fraction, so 17.9 stores as 17.
  EXPECT_EQ(number, 17);
  UseVariable d = UseVariable::OfReal(&real);
  d.StoreNumber("-1.25");
  EXPECT_EQ(real, -1.25);
  // Two bindings built separately to the same variable count as the same.
  EXPECT_TRUE(n.SameAs(UseVariable::OfLong(&number)));
  EXPECT_FALSE(n.SameAs(d));
  // Unbound, or bound to nothing: empty, and stores go nowhere.
  for (const UseVariable& none :
       {UseVariable(), UseVariable::OfText(nullptr), UseVariable::OfField(nullptr, 0, nullptr)}) {
    EXPECT_FALSE(none.bound());
    none.StoreText("x");
    EXPECT_EQ(none.Text(), "");
  }
}

}  // namespace
}  // namespace vaultara::ui

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/pictures/picture_template.h"
#include "data/values/record_declaration.h"

namespace vaultara::ui {

// A reference to the program's variable that a control shows and edits: a
// text, a fixed-length blank-padded text, a LONG, a REAL, or a field of a
// record buffer (of any stored type). The variable belongs to the program and
// must outlive every control bound to it; an unbound UseVariable reads as an
// empty text and ignores stores.
class UseVariable {
 public:
  UseVariable() = default;
  // A std::string, holding at most capacity characters (0: no limit).
  static UseVariable OfText(std::string* text, size_t capacity = 0);
  // length bytes at data, padded with blanks.
  static UseVariable OfFixedText(char* data, size_t length);
  static UseVariable OfLong(int32_t* value);
  static UseVariable OfReal(double* value);
  // Field index (from 0, in declaration order) of the record laid out by
  // layout in record; the first element of an array.
  static UseVariable OfField(const data::RecordDeclaration* layout, int32_t index, char* record);

  bool bound() const { return kind_ != Kind::kNone; }
  // Whether the variable holds text (as opposed to a number).
  bool HoldsText() const;
  // The most characters a text variable holds; npos for a number or a text
  // without a limit.
  size_t TextCapacity() const;
  // Whether both refer to the same variable.
  bool SameAs(const UseVariable& other) const;

  // The value shown through picture: the variable formatted by it, or, for a
  // picture that is null or did not compile, its value as text (texts with
  // their trailing blanks, numbers in plain digits).
  std::string Show(const data::PictureTemplate* picture) const;
  // The same without the blanks around it, as a person reads it.
  std::string Displayed(const data::PictureTemplate* picture) const;
  // The value as text: a text as stored without trailing blanks, a number in
  // plain digits ("-12", "3.5").
  std::string Text() const;
  // The value as a whole number (0 for a text that spells none).
  int64_t Number() const;

  // Stores a text: a text variable takes it (cut to what it holds), a
  // number variable the number it spells.
  void StoreText(std::string_view text) const;
  // Stores a number given as numeric text ("-12", "1234.57").
  void StoreNumber(std::string_view numeric_text) const;

 private:
  enum class Kind : uint8_t { kNone, kText, kFixedText, kLong, kReal, kField };
  Kind kind_ = Kind::kNone;
  void* target_ = nullptr;
  size_t length_ = 0;
  const data::FieldDescriptor* field_ = nullptr;
};

}  // namespace vaultara::ui

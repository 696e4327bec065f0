/*
 * Keeps a kind tag, an untyped pointer and a length or field descriptor, and every read or write
 * switches on the kind and casts the pointer back. Reads meet in Text(): Number and a
 * picture-formatted Show parse that text again, so fields, reals and longs reach callers through
 * their text form. StoreText hands number kinds to StoreNumber, and StoreNumber hands text kinds
 * back to StoreText, which handles them itself, so the two never call each other in a loop.
 */
#include "ui/use_variable.h"

#include <algorithm>
#include <cstring>

#include "data/decimal/decimal_conversions.h"
#include "data/pictures/picture_format.h"
#include "data/text/text_variable.h"
#include "data/values/expression_value.h"
#include "data/values/field_value.h"

namespace vaultara::ui {

using data::ExpressionValue;
using data::FieldType;
using data::ValueClass;

// A null text gives an unbound variable, so reads yield an empty text and stores do nothing; a
// capacity of 0 is kept and later means no limit.
UseVariable UseVariable::OfText(std::string* text, size_t capacity) {
  UseVariable v;
  v.kind_ = text ? Kind::kText : Kind::kNone;
  v.target_ = text;
  v.length_ = capacity;
  return v;
}

UseVariable UseVariable::OfFixedText(char* data, size_t length) {
  UseVariable v;
  v.kind_ = data ? Kind::kFixedText : Kind::kNone;
  v.target_ = data;
  v.length_ = length;
  return v;
}

UseVariable UseVariable::OfLong(int32_t* value) {
  UseVariable v;
  v.kind_ = value ? Kind::kLong : Kind::kNone;
  v.target_ = value;
  return v;
}

UseVariable UseVariable::OfReal(double* value) {
  UseVariable v;
  v.kind_ = value ? Kind::kReal : Kind::kNone;
  v.target_ = value;
  return v;
}

// Any null pointer or out-of-range index leaves the default, unbound variable. target_ points at
// the field's offset inside record, so that buffer must stay where it is while the variable is
// bound.
UseVariable UseVariable::OfField(const data::RecordDeclaration* layout, int32_t index,
                                 char* record) {
  UseVariable v;
  if (!layout || !record || index < 0 || index >= static_cast<int32_t>(layout->fields.size())) {
    return v;
  }
  v.kind_ = Kind::kField;
  v.field_ = &layout->fields[index];
  v.target_ = record + v.field_->offset;
  return v;
}

namespace {

// True only for field types whose value class is string; every field branch below uses this to
// choose text or number handling.
bool IsTextClass(FieldType type) { return data::ClassOfType(type) == ValueClass::kString; }

// The number spelled by a numeric text as a digit string for the formatter.
data::DigitString DigitsOfText(std::string_view text) {
  data::DigitString digits;
  data::DigitsFromDecimal(data::DecimalFromText(text), &digits);
  return digits;
}

}  // namespace

bool UseVariable::HoldsText() const {
  switch (kind_) {
    case Kind::kText:
    case Kind::kFixedText:
      return true;
    case Kind::kField:
      return IsTextClass(field_->type);
    default:
      return false;
  }
}

size_t UseVariable::TextCapacity() const {
  switch (kind_) {
    case Kind::kText:
      // A stored capacity of 0 is reported as npos, the same as a text without a limit.
      return length_ ? length_ : std::string::npos;
    case Kind::kFixedText:
      return length_;
    case Kind::kField:
      return IsTextClass(field_->type) ? data::TextCapacity(field_->type, field_->element_size)
                                       : std::string::npos;
    default:
      return std::string::npos;
  }
}

// Only kind and address are compared, so two fixed texts at one address but of different lengths
// count as the same variable.
bool UseVariable::SameAs(const UseVariable& other) const {
  return kind_ == other.kind_ && target_ == other.target_;
}

std::string UseVariable::Text() const {
  std::string out;
  switch (kind_) {
    case Kind::kNone:
      break;
    case Kind::kText:
      out = std::string(data::TrimRight(*static_cast<std::string*>(target_)));
      break;
    case Kind::kFixedText:
      out = std::string(
          data::TrimRight(std::string_view(static_cast<const char*>(target_), length_)));
      break;
    case Kind::kLong:
      data::TextFromInteger(*static_cast<int32_t*>(target_), &out);
      break;
    case Kind::kReal:
      data::TextFromReal(*static_cast<double*>(target_), &out);
      break;
    case Kind::kField: {
      const char* at = static_cast<const char*>(target_);
      // Decimal fields go straight from decimal to text. Other types go through an ExpressionValue
      // whose text may live in scratch, so it is copied into out before scratch goes away.
      if (data::IsDecimalType(field_->type)) {
        data::TextFromDecimal(data::ReadDecimalElement(field_->type, at, field_->element_size,
                                                       field_->decimal_places),
                              &out);
        break;
      }
      ExpressionValue value =
          data::ReadElement(field_->type, at, field_->element_size, field_->decimal_places);
      std::string scratch;
      out = std::string(data::TrimRight(data::TextOf(value, &scratch)));
      break;
    }
  }
  return out;
}

int64_t UseVariable::Number() const {
  switch (kind_) {
    case Kind::kLong:
      return *static_cast<int32_t*>(target_);
    case Kind::kNone:
      return 0;
    default:
      // Every other kind is read as text and parsed, so a REAL holding 3.5 is parsed from "3.5".
      return data::IntegerOf(ExpressionValue::Text(Text()));
  }
}

std::string UseVariable::Show(const data::PictureTemplate* picture) const {
  // Without a usable picture, text kinds come back untrimmed, trailing blanks included, unlike
  // Text().
  if (!picture || !picture->valid()) {
    if (kind_ == Kind::kText) return *static_cast<std::string*>(target_);
    if (kind_ == Kind::kFixedText) {
      return std::string(static_cast<const char*>(target_), length_);
    }
    return Text();
  }
  if (HoldsText()) return data::FormatValue(Text(), *picture);
  // Reals are formatted as doubles. Other numbers go as digit strings parsed from their text: a
  // LONG holding -12 reaches the formatter as the digits of "-12".
  bool real = kind_ == Kind::kReal ||
              (kind_ == Kind::kField &&
               (field_->type == FieldType::kReal || field_->type == FieldType::kSReal));
  if (real) return data::FormatValue(data::RealFromText(Text()), *picture);
  return data::FormatValue(DigitsOfText(Text()), *picture);
}

std::string UseVariable::Displayed(const data::PictureTemplate* picture) const {
  std::string shown = Show(picture);
  // For "  12.50 " the first non-blank is at 2 and the last at 6, so substr(2, 5) yields "12.50";
  // an all-blank result gives an empty string.
  size_t first = shown.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return shown.substr(first, shown.find_last_not_of(' ') - first + 1);
}

void UseVariable::StoreText(std::string_view text) const {
  switch (kind_) {
    case Kind::kNone:
      break;
    case Kind::kText: {
      // Into the variable's own buffer: a program that reserved it for a
      // secret finds no copy of the old value left in freed memory.
      auto* s = static_cast<std::string*>(target_);
      // With a capacity of 0 the whole text is kept; otherwise it is cut to length_ characters.
      s->assign(length_ ? text.substr(0, length_) : text);
      break;
    }
    case Kind::kFixedText: {
      char* at = static_cast<char*>(target_);
      // With length_ 5, "abc" fills 3 bytes and 2 blanks; a longer text is cut. No terminator is
      // written.
      size_t n = std::min(text.size(), length_);
      std::memcpy(at, text.data(), n);
      std::memset(at + n, ' ', length_ - n);
      break;
    }
    case Kind::kField:
      if (IsTextClass(field_->type)) {
        data::WriteTextElement(field_->type, static_cast<char*>(target_), field_->element_size,
                               text);
        break;
      }
      // A non-text field takes the number the text spells.
      StoreNumber(text);
      break;
    default:
      StoreNumber(text);
      break;
  }
}

void UseVariable::StoreNumber(std::string_view numeric_text) const {
  switch (kind_) {
    case Kind::kNone:
      break;
    case Kind::kText:
    case Kind::kFixedText:
      StoreText(numeric_text);
      break;
    case Kind::kLong:
      *static_cast<int32_t*>(target_) =
          static_cast<int32_t>(data::IntegerOf(ExpressionValue::Text(numeric_text)));
      break;
    case Kind::kReal:
      *static_cast<double*>(target_) = data::RealFromText(numeric_text);
      break;
    case Kind::kField: {
      char* at = static_cast<char*>(target_);
      FieldType type = field_->type;
      // Text class is checked first, then decimal, then the two real types; every remaining type
      // is written as an integer.
      if (IsTextClass(type)) {
        data::WriteTextElement(type, at, field_->element_size, numeric_text);
      } else if (data::IsDecimalType(type)) {
        data::WriteDecimalElement(type, at, field_->element_size, field_->decimal_places,
                                  data::DecimalFromText(numeric_text));
      } else if (type == FieldType::kSReal || type == FieldType::kReal) {
        data::WriteRealElement(type, at, data::RealFromText(numeric_text));
      } else {
        data::WriteIntegerElement(type, at, data::IntegerOf(ExpressionValue::Text(numeric_text)));
      }
      break;
    }
  }
}

}  // namespace vaultara::ui

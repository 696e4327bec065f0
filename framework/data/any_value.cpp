/*
 * Implements AnyValue's reads, conversions and stores. Every read starts from Natural, which
 * decodes the value's bytes in its own class; AsInteger, AsReal, AsText and AsDecimal convert from
 * there, reading texts as numbers through the decimal engine. Assign chooses a writer by the
 * destination's class, and decimal destinations go through StoreDecimal, which rounds to the
 * field's places and clamps to its digits. data() picks the private bytes in own_ or the
 * referenced address, so every read and write works the same way for both kinds of value.
 */
#include "framework/data/any_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "data/decimal/decimal_arithmetic.h"
#include "data/decimal/decimal_conversions.h"
#include "data/expressions/expression_evaluator.h"
#include "data/values/field_value.h"

namespace vaultara::framework {

using data::DecimalAccumulator;
using data::ExpressionValue;
using data::FieldType;

namespace {

double RealFromText(std::string_view text) {
  return data::RealFromDecimal(data::DecimalFromText(text));
}

// The shortest fixed-point text that reads back as value.
std::string RealText(double value) {
  // -0.0 equals 0.0, so it gives "0" rather than "-0"; infinities and NaN have no fixed-point
  // text.
  if (value == 0.0 || !std::isfinite(value)) return "0";
  char text[512];  // a finite double has at most 309 integer digits
  // Fixed format with no precision gives the shortest digits that read back exactly: 0.1 gives
  // "0.1", and 1e20 gives twenty-one digits.
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return std::string(text, end);
}

// The largest value of a decimal field with count digits, places of them
// the fraction.
DecimalAccumulator LargestDecimal(int count, int places, bool negative) {
  // The leading "0" keeps the text a number when every digit is a fraction digit. For count 5 and
  // places 2 the text is "0999.99"; for count 2 and places 2 it is "0.99".
  std::string nines = negative ? "-0" : "0";
  nines.append(static_cast<size_t>(count - places), '9');
  if (places > 0) nines += "." + std::string(static_cast<size_t>(places), '9');
  return data::DecimalFromText(nines);
}

}  // namespace

AnyValue AnyValue::Refer(FieldType type, void* address, uint32_t size, uint8_t places) {
  AnyValue v;
  v.type_ = type;
  v.address_ = static_cast<char*>(address);
  // A null address gives size 0, so the reference reads as empty and stores nothing.
  v.size_ = address ? size : 0;
  v.places_ = places;
  return v;
}

AnyValue AnyValue::Refer(const data::FieldDescriptor& field, char* record) {
  // Arrays take element_size, so only the first element is referenced; a group spans its whole
  // size.
  uint32_t size = field.type == FieldType::kGroup ? field.size : field.element_size;
  return Refer(field.type, record + field.offset, size, field.decimal_places);
}

AnyValue AnyValue::Refer(int32_t& variable) {
  return Refer(FieldType::kLong, &variable, sizeof variable);
}

AnyValue AnyValue::Refer(double& variable) {
  return Refer(FieldType::kReal, &variable, sizeof variable);
}

AnyValue AnyValue::PrivateBlank() const {
  AnyValue v;
  v.type_ = type_;
  v.size_ = size_;
  v.places_ = places_;
  // A zero-size blank stays non-private and empty. Clear then writes the type's blank into the new
  // bytes.
  v.private_ = size_ > 0;
  v.own_.assign(size_, 0);
  v.Clear();
  return v;
}

AnyValue AnyValue::PrivateCopy() const {
  AnyValue v = PrivateBlank();
  // The raw bytes are copied, so the copy keeps the exact stored form, decimals included.
  if (size_ > 0) std::memcpy(v.own_.data(), data(), size_);
  return v;
}

ValueClass AnyValue::Class() const { return data::ClassOfType(type_); }

ExpressionValue AnyValue::Natural() const {
  // An empty value reads as the zero of its class, or as an empty text.
  if (!IsEmpty()) return data::ReadElement(type_, data(), size_, places_);
  switch (Class()) {
    case ValueClass::kInteger:
      return ExpressionValue::Integer(0);
    case ValueClass::kReal:
      return ExpressionValue::Real(0.0);
    default:
      return ExpressionValue::Text({});
  }
}

int64_t AnyValue::AsInteger() const {
  const ExpressionValue value = Natural();
  // A text goes through the decimal engine to a real and is then truncated, so "12.9" gives 12.
  return value.IsText() ? data::IntegerFromReal(RealFromText(value.text)) : data::IntegerOf(value);
}

double AnyValue::AsReal() const {
  const ExpressionValue value = Natural();
  return value.IsText() ? RealFromText(value.text) : data::RealOf(value);
}

std::string AnyValue::AsText() const {
  if (IsEmpty()) return {};
  const ExpressionValue value = Natural();
  std::string text;
  if (value.IsText()) {
    text = value.text;
  } else if (data::IsDecimalType(type_)) {
    data::TextFromDecimal(AsDecimal(), &text);
  } else if (value.value_class == ValueClass::kInteger) {
    data::TextFromInteger(value.integer, &text);
  } else {
    text = RealText(value.real);
  }
  return text;
}

DecimalAccumulator AnyValue::AsDecimal() const {
  if (!IsEmpty() && data::IsDecimalType(type_)) {
    return data::ReadDecimalElement(type_, data(), size_, places_);
  }
  const ExpressionValue value = Natural();
  if (value.IsText()) return data::DecimalFromText(value.text);
  if (value.value_class == ValueClass::kReal) return data::DecimalFromReal(value.real);
  std::string text;
  data::TextFromInteger(value.integer, &text);
  return data::DecimalFromText(text);
}

void AnyValue::Assign(const AnyValue& from) {
  if (IsEmpty()) return;
  if (data::IsDecimalType(type_)) {
    // A real beyond what an accumulator holds is too wide for any field.
    const bool real = !data::IsDecimalType(from.type_) && from.Class() == ValueClass::kReal;
    const double r = real ? from.AsReal() : 0.0;
    DecimalAccumulator value = from.AsDecimal();
    // A real source of magnitude 1e31 or more, or an infinite one, stores the field's largest
    // value, signed by r. A NaN source is not flagged here.
    StoreDecimal(value, real && !(std::fabs(r) < 1e31) && !std::isnan(r), r < 0);
    return;
  }
  switch (Class()) {
    case ValueClass::kInteger:
      return data::WriteIntegerElement(type_, data(), from.AsInteger());
    case ValueClass::kReal:
      return data::WriteRealElement(type_, data(), from.AsReal());
    default:
      return data::WriteTextElement(type_, data(), size_, from.AsText());
  }
}

void AnyValue::StoreDecimal(DecimalAccumulator value, bool too_wide, bool negative) {
  // A decimal of size bytes holds 2*size-1 digits: size 3 gives 5. Places are capped by that count
  // and by kUnitsPlace.
  const int count = static_cast<int>(2 * size_ - 1);
  const int places = std::min({static_cast<int>(places_), count, data::kUnitsPlace});
  data::RoundToPlaces(&value, places);
  data::Normalise(&value);
  // A zero keeps the caller's sign and flag. A nonzero value sets the sign itself and is too wide
  // once its highest digit passes the integer digits. For size 3 with 2 places, 3 integer digits
  // fit, so 1234.5 stores 999.99.
  if (data::SignTest(value) != 0) {
    negative = value.sign != 0;
    too_wide = too_wide || value.highest >= data::kUnitsPlace + (count - places);
  }
  if (too_wide) value = LargestDecimal(count, places, negative);
  data::WriteDecimalElement(type_, data(), size_, places_, value);
}

void AnyValue::Clear() {
  if (IsEmpty()) return;
  // A group's blank is all spaces, whatever its bytes held.
  if (type_ == FieldType::kGroup) {
    std::memset(data(), ' ', size_);
    return;
  }
  // A one-field declaration lets ClearRecord apply its per-type blank rule to this single value.
  data::RecordDeclaration one;
  data::FieldDescriptor field;
  field.type = type_;
  field.size = size_;
  field.element_size = size_;
  field.decimal_places = places_;
  one.fields.push_back(field);
  one.record_length = size_;
  data::ClearRecord(one, data(), 0);
}

bool AnyValue::Equals(const AnyValue& other) const {
  ExpressionValue a = Natural();
  ExpressionValue b = other.Natural();
  // A text that meets a number reads as the number it would store.
  if (a.IsText() && !b.IsText()) a = ExpressionValue::Real(AsReal());
  if (b.IsText() && !a.IsText()) b = ExpressionValue::Real(other.AsReal());
  return data::CompareValues(a, b) == 0;
}

}  // namespace vaultara::framework

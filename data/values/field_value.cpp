/*
 * Reads and writes single elements of typed record fields. VisitNumberType picks the C++ type for
 * fixed-size numbers, decimal_conversions handles DECIMAL and PDECIMAL, and byte-level rules cover
 * the three text layouts. Readers return views that point into the element. Text writers fill the
 * whole element, so no old bytes remain behind a shorter text.
 */
#include "data/values/field_value.h"

#include <algorithm>
#include <type_traits>

#include "data/decimal/decimal_conversions.h"

namespace vaultara::data {

// Decimals are checked first because VisitNumberType does not cover them; any type it leaves
// unvisited stays a string.
ValueClass ClassOfType(FieldType type) {
  if (IsDecimalType(type)) return ValueClass::kReal;
  ValueClass result = ValueClass::kString;
  VisitNumberType(type, [&](auto zero) {
    result = std::is_floating_point_v<decltype(zero)> ? ValueClass::kReal : ValueClass::kInteger;
  });
  return result;
}

std::string_view ElementText(FieldType type, const char* element, uint32_t size) {
  switch (type) {
    case FieldType::kCString: {
      const void* end = std::memchr(element, 0, size);
      // A CSTRING with no zero within its size bytes is taken as all size bytes.
      return {element, end ? static_cast<size_t>(static_cast<const char*>(end) - element) : size};
    }
    case FieldType::kPString: {
      if (size == 0) return {};
      // The length byte is clamped to the element: with size 5 and a length byte of 200, four
      // characters come back.
      uint32_t length = static_cast<unsigned char>(element[0]);
      return {element + 1, std::min(length, size - 1)};
    }
    default:
      return {element, size};
  }
}

DecimalAccumulator ReadDecimalElement(FieldType type, const char* at, uint32_t size,
                                      uint8_t places) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(at);
  // Any type other than PDECIMAL is read as a stored DECIMAL.
  return type == FieldType::kPDecimal ? DecimalFromPacked(bytes, size, places)
                                      : DecimalFromStored(bytes, size, places);
}

ExpressionValue ReadElement(FieldType type, const char* at, uint32_t size, uint8_t places) {
  ExpressionValue value;
  if (VisitNumberType(type, [&](auto zero) {
        using T = decltype(zero);
        if constexpr (std::is_floating_point_v<T>) {
          value = ExpressionValue::Real(LoadNumber<T>(at));
        } else {
          value = ExpressionValue::Integer(LoadNumber<T>(at));
        }
      })) {
    return value;
  }
  if (IsDecimalType(type)) {
    return ExpressionValue::Real(RealFromDecimal(ReadDecimalElement(type, at, size, places)));
  }
  return ExpressionValue::Text(ElementText(type, at, size));
}

void WriteIntegerElement(FieldType type, char* at, int64_t value) {
  VisitNumberType(type, [&](auto zero) {
    // static_cast wraps to the element's width: 300 into a BYTE stores 44, and -1 into a USHORT
    // stores 65535. SREAL and REAL get the integer converted.
    const auto stored = static_cast<decltype(zero)>(value);
    std::memcpy(at, &stored, sizeof stored);
  });
}

void WriteRealElement(FieldType type, char* at, double value) {
  VisitNumberType(type, [&](auto zero) {
    using T = decltype(zero);
    // Integer types are skipped here, so their element keeps its old bytes.
    if constexpr (std::is_floating_point_v<T>) {
      const auto stored = static_cast<T>(value);
      std::memcpy(at, &stored, sizeof stored);
    }
  });
}

void WriteDecimalElement(FieldType type, char* at, uint32_t size, uint8_t places,
                         const DecimalAccumulator& value) {
  auto* bytes = reinterpret_cast<uint8_t*>(at);
  if (type == FieldType::kPDecimal) {
    StorePacked(value, bytes, size, places);
  } else if (type == FieldType::kDecimal) {
    StoreDecimal(value, bytes, size, places);
  }
}

uint32_t TextCapacity(FieldType type, uint32_t size) {
  if (size == 0) return 0;
  switch (type) {
    case FieldType::kCString:
      return size - 1;
    case FieldType::kPString:
      return std::min<uint32_t>(size - 1, 255);
    default:
      return size;
  }
}

void WriteTextElement(FieldType type, char* at, uint32_t size, std::string_view text) {
  if (size == 0) return;
  // PSTRING capacity is at most 255, so n fits the length byte. For a CSTRING it is size - 1,
  // which leaves the last byte for the terminator.
  const size_t n = std::min<size_t>(text.size(), TextCapacity(type, size));
  if (type == FieldType::kCString || type == FieldType::kPString) {
    // Zero-filling first makes the bytes behind a shorter text, including the CSTRING terminator,
    // zero.
    std::memset(at, 0, size);
    if (type == FieldType::kPString) {
      at[0] = static_cast<char>(n);
      std::memcpy(at + 1, text.data(), n);
    } else {
      std::memcpy(at, text.data(), n);
    }
    return;
  }
  // STRINGs and groups are blank-filled first, so whatever the text does not cover stays blank.
  std::memset(at, ' ', size);
  std::memcpy(at, text.data(), n);
}

}  // namespace vaultara::data

/*
 * Converts between a table's record buffer, with its memos and blobs, and a JSON object.
 * RecordToJson walks the record declaration in order, turns each shown element into a number, a
 * decimal text or a trimmed text through ElementJson, and then appends each memo's text, reading
 * blobs through the blob statements. RecordFromJson first clears the buffer and memos. It then
 * matches each member to a field by name, or to a memo by name ignoring ASCII case, and stores it
 * through StoreField, StoreElement and the per-kind Store functions. Blob contents are written
 * only after every member is accepted, and any refusal clears the record and memos again.
 */
#include "shell/record_json.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "data/decimal/decimal_conversions.h"
#include "data/files/statements.h"
#include "data/text/character_tables.h"
#include "data/text/text_variable.h"
#include "data/values/field_value.h"
#include "platform/code_page.h"

namespace vaultara::app {

namespace {

using data::FieldType;

// Text memo buffers are padded with spaces (ClearMemos fills them so), and the padding is dropped
// before output.
std::string Trimmed(std::string_view text) { return std::string(data::TrimRight(text)); }

// A real as JSON; null when it is not finite. An SREAL becomes the double
// that its fewest float digits spell, so that it is written with those
// digits (1.5, 0.1) and reads back as the same float.
template <typename T>
Json RealJson(T value) {
  if (!std::isfinite(value)) return Json();
  // A float widened straight to double would write all of its binary digits: 0.1f becomes
  // 0.100000001490116. to_chars gives the shortest float spelling, "0.1", and parsing that as a
  // double makes WriteJson write 0.1.
  if constexpr (std::is_same_v<T, float>) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double spelled = 0;
    std::from_chars(buffer, written.ptr, spelled);
    return Json(spelled);
  } else {
    return Json(static_cast<double>(value));
  }
}

Json ElementJson(const data::FieldDescriptor& f, const char* at) {
  Json json;
  // VisitNumberType calls the lambda with a zero of the element's C++ type and returns true only
  // for a number type; otherwise the decimal and text checks below are tried.
  if (data::VisitNumberType(f.type, [&](auto zero) {
        using T = decltype(zero);
        if constexpr (std::is_floating_point_v<T>) {
          json = RealJson(data::LoadNumber<T>(at));
        } else {
          // Every integer type is widened to int64_t for the JSON number.
          json = static_cast<int64_t>(data::LoadNumber<T>(at));
        }
      })) {
    return json;
  }
  if (data::IsDecimalType(f.type)) {
    std::string text;
    // The decimal is read into an accumulator and spelled as text, such as "-12.34", so no digit
    // is lost to a double.
    data::TextFromDecimal(data::ReadDecimalElement(f.type, at, f.element_size, f.decimal_places),
                          &text);
    return Json(std::move(text));
  }
  if (data::IsTextType(f.type)) {
    return Json(platform::Utf8FromWindows1252(
        data::TrimRight(data::ElementText(f.type, at, f.element_size))));
  }
  // Any other type gives null, the default value of Json.
  return json;
}

// Whether a field has a value of its own in a record's JSON.
bool Shown(const data::FieldDescriptor& f) {
  // Memos and blobs have no bytes of their own here: they come from the file's memo list after the
  // fields. Groups and fields whose over is non-negative share bytes with other fields.
  return f.over < 0 && f.type != FieldType::kGroup && f.type != FieldType::kMemo &&
         f.type != FieldType::kBlob;
}

// The overlays the store knows of (a field declared before over the same
// bytes), so that they are left out like the declared ones.
bool IsOverlay(const TableLayout& table, size_t i) {
  // The index is checked against declaration() fields rather than the record declaration, so an
  // index past its end counts as no overlay.
  const auto& fields = table.declaration().fields;
  return i < fields.size() && fields[i].overlay != 0;
}

// Accepts an optional '-', digits, and an optional '.' with digits, needing at least one digit in
// all and nothing else. "-12.34", "5." and ".5" pass; "-", ".", "+1", "1e3" and " 1" fail.
bool DecimalText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  bool any = i > digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const size_t fraction = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    any = any || i > fraction;
  }
  return any && i == text.size();
}

// Field names are kept as Windows-1252 and are converted to UTF-8 only for error texts.
std::string Quoted(const std::string& windows1252) {
  return "\"" + platform::Utf8FromWindows1252(windows1252) + "\"";
}

// Stores one element of a number type; false with *error when the value is
// not a number the type holds, or the type is no number type.
bool StoreNumber(const data::FieldDescriptor& f, const Json& value, char* at, std::string* error) {
  const std::string name = Quoted(f.Name());
  bool stored = false;
  const bool number = data::VisitNumberType(f.type, [&](auto zero) {
    using T = decltype(zero);
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_floating_point_v<T>) {
      if (!value.is_number()) {
        *error = name + " must be a number";
        return;
      }
      const double real = value.get<double>();
      // ParseJson already refuses numbers beyond a double, so this mainly catches reals too large
      // for an SREAL. 1e39 is refused there, while 1e39 fits a REAL.
      if (!std::isfinite(real) || std::fabs(real) > Limits::max()) {
        *error = name + " is out of range for " + (sizeof(T) == 4 ? "SREAL" : "REAL");
        return;
      }
      data::WriteRealElement(f.type, at, real);
    } else {
      const std::optional<int64_t> n = JsonInteger(value);
      if (!n) {
        *error = name + " must be a whole number";
        return;
      }
      // For a type whose range is -32768 to 32767, 40000 is refused with "out of range (-32768 to
      // 32767)".
      const auto low = static_cast<int64_t>(Limits::min());
      const auto high = static_cast<int64_t>(Limits::max());
      if (*n < low || *n > high) {
        *error =
            name + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
        return;
      }
      data::WriteIntegerElement(f.type, at, *n);
    }
    stored = true;
  });
  // stored stays false both here and when the lambda returned early with its own error.
  if (!number) *error = name + " cannot be given a value";
  return stored;
}

// Stores one DECIMAL or PDECIMAL element; false with *error when the value
// is not a decimal text or does not fit the element's digits and places.
bool StoreDecimal(const data::FieldDescriptor& f, const Json& value, char* at, std::string* error) {
  if (!value.is_string() || !DecimalText(value.get_ref<const std::string&>())) {
    *error = Quoted(f.Name()) + " must be a decimal number in a text, such as \"-12.34\"";
    return false;
  }
  const data::DecimalAccumulator wanted =
      data::DecimalFromText(value.get_ref<const std::string&>());
  // The value is written first and then read back. A text that differs after that round trip means
  // digits or places were lost. With element_size 3 the message counts 5 digits; with 2 places,
  // "1234.5" or "1.234" is refused. The bytes already written are wiped by the caller's refusal.
  data::WriteDecimalElement(f.type, at, f.element_size, f.decimal_places, wanted);
  std::string want, got;
  data::TextFromDecimal(wanted, &want);
  data::TextFromDecimal(data::ReadDecimalElement(f.type, at, f.element_size, f.decimal_places),
                        &got);
  if (want != got) {
    *error = Quoted(f.Name()) + " does not fit in " + std::to_string(2 * f.element_size - 1) +
             " digits with " + std::to_string(f.decimal_places) + " places";
    return false;
  }
  return true;
}

// Stores one STRING, CSTRING or PSTRING element; false with *error when the
// value is not a text the element holds.
bool StoreText(const data::FieldDescriptor& f, const Json& value, char* at, std::string* error) {
  const std::string name = Quoted(f.Name());
  if (!value.is_string()) {
    *error = name + " must be a text";
    return false;
  }
  const std::optional<std::string> text =
      platform::Windows1252FromUtf8(value.get_ref<const std::string&>());
  if (!text) {
    *error = name + " holds a character that Windows-1252 lacks";
    return false;
  }
  // The room is counted in Windows-1252 bytes, so "é" counts as one character although it is two
  // UTF-8 bytes.
  const uint32_t room = data::TextCapacity(f.type, f.element_size);
  if (text->size() > room) {
    *error = name + " is too long (" + std::to_string(text->size()) + " characters, at most " +
             std::to_string(room) + ")";
    return false;
  }
  data::WriteTextElement(f.type, at, f.element_size, *text);
  return true;
}

// Stores one element; false with *error when the value does not fit.
bool StoreElement(const data::FieldDescriptor& f, const Json& value, char* at, std::string* error) {
  // Decimal and text types are tested first. Any other type reaches StoreNumber, which reports
  // "cannot be given a value" for a type that is no number.
  if (data::IsDecimalType(f.type)) return StoreDecimal(f, value, at, error);
  if (data::IsTextType(f.type)) return StoreText(f, value, at, error);
  return StoreNumber(f, value, at, error);
}

bool StoreField(const data::FieldDescriptor& f, const Json& value, char* record,
                std::string* error) {
  const uint32_t count = f.ElementCount();
  if (f.dimensions.empty()) return StoreElement(f, value, record + f.offset, error);
  // A list shorter than the array fills its first elements only; the rest keep the values the
  // earlier clear left.
  if (!value.is_array() || value.size() > count) {
    *error = Quoted(f.Name()) + " must be a list of at most " + std::to_string(count) + " values";
    return false;
  }
  for (size_t i = 0; i < value.size(); ++i) {
    // Stops at the first element that does not fit, keeping the error set by StoreElement.
    if (!StoreElement(f, value[i], record + f.offset + i * f.element_size, error)) {
      return false;
    }
  }
  return true;
}

// Blanks the text memos and empties the blobs.
void ClearMemos(data::FileControlBlock& file) {
  for (auto& memo : file.memos) {
    if (memo->flags & data::memo_flag::kBlob) {
      memo->buffer.clear();
    } else {
      // A text memo keeps its size, because RecordFromJson uses the buffer size as the memo's
      // capacity.
      std::fill(memo->buffer.begin(), memo->buffer.end(), ' ');
    }
  }
}

std::string MemoName(const data::MemoControlBlock& memo) {
  // The same name is used for output and for lookup on input, so a dumped record's memos are found
  // again when it is imported.
  return memo.external_name.empty() ? memo.label : memo.external_name;
}

}  // namespace

Json RecordToJson(TableLayout& table) {
  // Starting from an object makes a record with nothing shown still give {}.
  Json json = Json::object();
  const auto& fields = table.record_declaration().fields;
  const char* record = table.record();
  for (size_t i = 0; i < fields.size(); ++i) {
    const data::FieldDescriptor& f = fields[i];
    if (!Shown(f) || IsOverlay(table, i)) continue;
    const std::string name = platform::Utf8FromWindows1252(f.Name());
    if (f.dimensions.empty()) {
      AddMember(json, name, ElementJson(f, record + f.offset));
      continue;
    }
    Json items = Json::array();
    for (uint32_t e = 0; e < f.ElementCount(); ++e) {
      items.push_back(ElementJson(f, record + f.offset + e * f.element_size));
    }
    AddMember(json, name, std::move(items));
  }
  data::FileControlBlock& file = table.file();
  for (size_t m = 0; m < file.memos.size(); ++m) {
    const data::MemoControlBlock& memo = *file.memos[m];
    std::string text;
    if (memo.flags & data::memo_flag::kBlob) {
      // Blob numbers are 1-based positions in file.memos.
      const auto number = static_cast<int32_t>(m + 1);
      const int32_t size = data::BlobSize(file, number);
      // A size of zero or less leaves the text empty without calling BlobYield.
      if (size > 0) text = data::BlobYield(file, number, 0, size - 1);
    } else {
      text = Trimmed(std::string_view(memo.buffer.data(), memo.buffer.size()));
    }
    AddMember(json, platform::Utf8FromWindows1252(MemoName(memo)),
              Json(platform::Utf8FromWindows1252(text)));
  }
  return json;
}

bool RecordFromJson(const Json& json, TableLayout& table, std::string* error) {
  data::FileControlBlock& file = table.file();
  const data::RecordDeclaration& declaration = table.record_declaration();
  // Leaves nothing of a refused record behind for the next one.
  auto refuse = [&](std::string what) {
    // An empty what keeps the error a Store function has already set.
    if (!what.empty()) *error = std::move(what);
    data::ClearRecord(declaration, table.record(), 0);
    ClearMemos(file);
    return false;
  };
  // Clearing up front makes members that are not given read as blank or zero. The false result is
  // ignored here.
  refuse("");
  if (!json.is_object()) return refuse("a record must be a JSON object");
  std::vector<std::pair<int32_t, std::string>> blobs;
  // Members are taken in the order written, because Json keeps that order.
  for (const auto& [member, value] : json.get_ref<const Json::object_t&>()) {
    const std::string quoted = "\"" + member + "\"";
    const std::optional<std::string> name = platform::Windows1252FromUtf8(member);
    // A member whose name Windows-1252 cannot hold finds no field, and the memo test below fails
    // too, giving "no field or memo".
    const int32_t field = name ? declaration.Find(*name) : -1;
    if (field >= 0) {
      const data::FieldDescriptor& f = declaration.fields[static_cast<size_t>(field)];
      if (!Shown(f) || IsOverlay(table, static_cast<size_t>(field))) {
        // Groups and overlays are refused rather than skipped, so a value given for them is never
        // silently lost.
        return refuse(quoted + " is a group or an overlay: give its fields instead");
      }
      if (!StoreField(f, value, table.record(), error)) return refuse("");
      continue;
    }
    auto memo = std::find_if(file.memos.begin(), file.memos.end(), [&](const auto& m) {
      return name && data::EqualsIgnoringAsciiCase(MemoName(*m), *name);
    });
    if (memo == file.memos.end()) return refuse("no field or memo " + quoted);
    const std::optional<std::string> text =
        value.is_string() ? platform::Windows1252FromUtf8(value.get_ref<const std::string&>())
                          : std::nullopt;
    if (!text) return refuse(quoted + " must be a text Windows-1252 can hold");
    // Blobs are collected with their 1-based number and written only after every member has
    // passed. A record refused later in the loop therefore writes no blob content.
    if (((*memo)->flags & data::memo_flag::kBlob) != 0) {
      blobs.emplace_back(static_cast<int32_t>(memo - file.memos.begin()) + 1, *text);
    } else if (text->size() > (*memo)->buffer.size()) {
      return refuse(quoted + " is too long (" + std::to_string(text->size()) +
                    " characters, at most " + std::to_string((*memo)->buffer.size()) + ")");
    } else {
      // The text is copied to the front of the buffer; the spaces left by the clear pad the rest.
      std::copy(text->begin(), text->end(), (*memo)->buffer.begin());
    }
  }
  for (const auto& [number, bytes] : blobs) {
    // A failed blob write clears the record and memos like any other refusal.
    if (data::BlobTake(file, number, 0, bytes) != 0) return refuse("a blob could not be written");
  }
  return true;
}

}  // namespace vaultara::app

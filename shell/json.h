#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vaultara::app {

// The JSON the store shell reads and writes: nlohmann's value with members
// kept in the order written. Texts are UTF-8.
using Json = nlohmann::ordered_json;

// What one JSON text may hold at the most: lists and objects nested this
// deep, and this many values in all (every member, item and the value
// itself). Both are far above any declaration or record; they bound the
// memory one text can make the reader take to a small multiple of its length.
inline constexpr size_t kMaxJsonDepth = 200;
inline constexpr size_t kMaxJsonValues = size_t{1} << 20;

// Reads one JSON value that makes up the whole of text (white space around
// it allowed). On failure returns nullopt and sets *error to what is wrong,
// with the place where the reader saw it ("expected ':' at column 6", or
// "at line 3, column 6" in a text of several lines). Refused besides
// malformed text and invalid UTF-8: a number beyond what a double holds
// (1e400, or 1e-400, which a double could only keep as zero), an object
// naming a member twice, nesting or values beyond the limits above. An
// error never repeats the text it was read from.
std::optional<Json> ParseJson(std::string_view text, std::string* error);

// Writes value on one line, members and items separated by ", " and names
// by ": ". Texts are written as UTF-8 with ", \ and control characters
// escaped; a real with the fewest digits that read back as the same double
// (zero as "0"), and as null when it is not finite.
std::string WriteJson(const Json& value);

// Appends a member to an object without looking for one of the same name
// (the caller knows the names are distinct), so that building an object of
// n members takes time in proportion to n.
void AddMember(Json& object, std::string name, Json value);

// The member of that name, or nullptr (also when json is not an object).
const Json* FindMember(const Json& json, std::string_view name);

// The number as an integer when it is a whole one within the range of
// int64_t (1e3 and 5.0 count, when exact); nullopt otherwise, and for
// anything but a number.
std::optional<int64_t> JsonInteger(const Json& value);

}  // namespace vaultara::app

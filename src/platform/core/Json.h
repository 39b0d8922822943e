#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace aloft {

// Insertion-ordered, so dumps list fields in declaration order and files are read in their
// own order.
using Json = nlohmann::ordered_json;

// Limits that no authored file comes near and a hostile one cannot pass. Depth counts nested
// arrays and objects (the deepest shipped file has 14).
constexpr size_t kMaxJsonDepth = 64;
constexpr size_t kMaxJsonStringBytes = 64 * 1024;  // any string value or key

// Reads and parses a JSON file; // and /* */ comments are allowed. Throws LoadError for a
// missing or unreadable file, a directory, FIFO or device, a file over kMaxJsonFileBytes, and
// for bad text: a syntax error (with line and column), a NUL byte, a duplicate key, nesting
// deeper than kMaxJsonDepth, a string longer than kMaxJsonStringBytes or a number beyond the
// range of a double (with the JSON path). Parsing takes time linear in the text, whatever the
// number of keys, and never recurses.
Json ParseJsonFile(const std::string& path);
// Same for text already in memory; `fileForErrors` names it in messages.
Json ParseJsonText(std::string_view text, const std::string& fileForErrors);

// A value for an error message: its JSON text, cut to about `maxChars` with "..." when longer.
std::string JsonExcerpt(const Json& value, size_t maxChars = 60);

// A short description of a JSON value's kind for messages: "a number", "a string", ...
std::string JsonKindName(const Json& value);

// Appends an object key or array index to a JSON pointer path ("/objects" + 2 -> "/objects/2").
std::string JsonPathJoin(const std::string& path, std::string_view key);
std::string JsonPathJoin(const std::string& path, size_t index);

}  // namespace aloft

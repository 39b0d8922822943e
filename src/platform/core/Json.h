#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace aloft {

// Insertion-ordered, so dumps list fields in declaration order and files are read in their
// own order.
using Json = nlohmann::ordered_json;

// Reads and parses a JSON file; // and /* */ comments are allowed. Throws LoadError for a
// missing or unreadable file and for a syntax error (with line and column).
Json ParseJsonFile(const std::string& path);
// Same for text already in memory; `fileForErrors` names it in messages.
Json ParseJsonText(std::string_view text, const std::string& fileForErrors);

// A short description of a JSON value's kind for messages: "a number", "a string", ...
std::string JsonKindName(const Json& value);

// Appends an object key or array index to a JSON pointer path ("/objects" + 2 -> "/objects/2").
std::string JsonPathJoin(const std::string& path, std::string_view key);
std::string JsonPathJoin(const std::string& path, size_t index);

}  // namespace aloft

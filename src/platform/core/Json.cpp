#include "platform/core/Json.h"

#include <fstream>
#include <sstream>

#include "platform/core/LoadError.h"

namespace aloft {

LoadError::LoadError(std::string file, std::string jsonPath, std::string message)
    : std::runtime_error(file + (jsonPath.empty() ? "" : ": at " + jsonPath) + ": " + message),
      file_(std::move(file)),
      jsonPath_(std::move(jsonPath)),
      message_(std::move(message)) {}

namespace {

// nlohmann reports a byte offset; authors want a line and column.
std::string LineAndColumn(std::string_view text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& fileForErrors) {
    try {
        return Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // Drop nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 2: "
        auto colon = what.find(": ", what.find("parse error"));
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        throw LoadError(fileForErrors, "",
                        "JSON syntax error at " +
                            LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + detail);
    }
}

Json ParseJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(path, "", "cannot open the file (missing or unreadable)");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw LoadError(path, "", "cannot read the file");
    return ParseJsonText(ss.str(), path);
}

std::string JsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

std::string JsonPathJoin(const std::string& path, std::string_view key) {
    // JSON pointer escaping: ~ -> ~0, / -> ~1
    std::string out = path + "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonPathJoin(const std::string& path, size_t index) {
    return path + "/" + std::to_string(index);
}

}  // namespace aloft

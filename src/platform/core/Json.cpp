#include "platform/core/Json.h"

#include <unordered_set>
#include <vector>

#include "platform/core/FileRead.h"
#include "platform/core/LoadError.h"

namespace aloft {

namespace {

// Messages quote names and values from the file, which can be up to a string's limit long; a
// line on a terminal should not be.
std::string Shortened(std::string s, size_t most) {
    if (s.size() > most) s = s.substr(0, most - 3) + "...";
    return s;
}

}  // namespace

LoadError::LoadError(std::string file, std::string jsonPath, std::string message)
    : std::runtime_error(Shortened(file, 300) +
                         (jsonPath.empty() ? "" : ": at " + Shortened(jsonPath, 200)) + ": " +
                         Shortened(message, 800)),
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

// Builds the document from nlohmann's SAX events. Its own parser keeps a stack, not the call
// stack; the default DOM builder would also do, except that an ordered object looks each key up
// linearly (100 000 keys: quadratic) and it knows no limits.
class BoundedBuilder {
public:
    using string_t = Json::string_t;

    explicit BoundedBuilder(const std::string& file) : file_(file) {}

    Json result;

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool v) { return Add(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Add(Json(v)); }
    bool number_float(Json::number_float_t v, const string_t&) { return Add(Json(v)); }
    bool string(string_t& v) {
        CheckString(v, "string");
        return Add(Json(std::move(v)));
    }
    bool binary(Json::binary_t&) { return Add(Json()); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(string_t& k) {
        CheckString(k, "key");
        Frame& f = stack_.back();
        if (!f.keys.insert(k).second)
            Fail(JsonPathJoin(Path(false), k), "duplicate key '" + Excerpt(k) + "'");
        f.key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& ex) {
        if (ex.id == 406)  // out_of_range: a number that overflows a double
            Fail(Path(), "number " + Excerpt(token) + " is beyond the range of a double");
        std::string what = ex.what();
        // Drop nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 2: "
        auto colon = what.find(": ", what.find("parse error"));
        syntaxError = colon == std::string::npos ? what : what.substr(colon + 2);
        syntaxPosition = position;
        return false;
    }

    std::string syntaxError;
    size_t syntaxPosition = 0;

private:
    struct Frame {
        Json* value;
        std::string key;  // objects: the key of the value about to come
        std::unordered_set<std::string> keys;
    };

    static std::string Excerpt(const std::string& s) {
        return s.size() <= 40 ? s : s.substr(0, 40) + "...";
    }

    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw LoadError(file_, path.size() <= 120 ? path : path.substr(0, 120) + "...", message);
    }

    // The path of the value about to be added (with `pending`) or of the innermost open
    // container (without). Each outer container's open child is its last element.
    std::string Path(bool pending = true) const {
        std::string p;
        for (size_t i = 0; i < stack_.size() && p.size() <= 120; ++i) {
            const Json& v = *stack_[i].value;
            const bool top = i + 1 == stack_.size();
            if (top && !pending) break;
            if (v.is_object())
                p = JsonPathJoin(
                    p, top ? stack_[i].key : v.get_ref<const Json::object_t&>().back().first);
            else
                p = JsonPathJoin(p, top ? v.size() : v.size() - 1);
        }
        return p;
    }

    void CheckString(const string_t& s, const char* what) const {
        if (s.size() > kMaxJsonStringBytes)
            Fail(Path(std::string_view(what) != "key"),
                 std::string("a ") + what + " of " + std::to_string(s.size()) +
                     " bytes is longer than the " + std::to_string(kMaxJsonStringBytes / 1024) +
                     " KiB allowed (\"" + Excerpt(s) + "\")");
    }

    // Returns where the new value now lives.
    Json* Insert(Json&& v) {
        if (stack_.empty()) {
            result = std::move(v);
            return &result;
        }
        Frame& f = stack_.back();
        if (f.value->is_array()) {
            auto& array = f.value->get_ref<Json::array_t&>();
            array.push_back(std::move(v));
            return &array.back();
        }
        // Straight onto the ordered map's vector: the key was checked unique above.
        auto& object = f.value->get_ref<Json::object_t&>();
        object.emplace_back(std::move(f.key), std::move(v));
        return &object.back().second;
    }

    bool Add(Json&& v) {
        Insert(std::move(v));
        return true;
    }

    bool Open(Json&& container) {
        if (stack_.size() >= kMaxJsonDepth)
            Fail(Path(),
                 "nesting deeper than " + std::to_string(kMaxJsonDepth) + " arrays and objects");
        Json* at = Insert(std::move(container));
        stack_.push_back({at, {}, {}});
        return true;
    }

    bool Close() {
        stack_.pop_back();
        return true;
    }

    const std::string& file_;
    std::vector<Frame> stack_;
};

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& fileForErrors) {
    // nlohmann's lexer takes a NUL for the end of the input and would drop the rest silently.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw LoadError(fileForErrors, "",
                        "a NUL byte at " + LineAndColumn(text, nul) + " (a JSON file is text)");
    BoundedBuilder builder(fileForErrors);
    const bool ok = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json,
                                    /*strict=*/true, /*ignore_comments=*/true);
    if (!ok) {
        size_t at = builder.syntaxPosition;
        throw LoadError(fileForErrors, "",
                        "JSON syntax error at " + LineAndColumn(text, at == 0 ? 0 : at - 1) + ": " +
                            builder.syntaxError);
    }
    return std::move(builder.result);
}

Json ParseJsonFile(const std::string& path) {
    return ParseJsonText(ReadRegularFile(path, kMaxJsonFileBytes), path);
}

std::string JsonExcerpt(const Json& value, size_t maxChars) {
    // Containers are cut before they are printed whole: a value can be megabytes long.
    std::string text;
    if (value.is_array() || value.is_object()) {
        text = value.is_array() ? "[" : "{";
        size_t i = 0;
        for (auto it = value.begin(); it != value.end() && text.size() <= maxChars; ++it, ++i) {
            if (i > 0) text += ", ";
            if (value.is_object()) text += Json(it.key()).dump() + ": ";
            text += JsonExcerpt(*it, maxChars);
        }
        text += value.is_array() ? "]" : "}";
    } else {
        text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (text.size() <= maxChars) return text;
    return text.substr(0, maxChars) + "...";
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

#include "platform/settings/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/FileRead.h"
#include "platform/core/Json.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"

namespace aloft {

namespace {

constexpr int kFormatVersion = 1;
constexpr const char* kTaggedValue = "expected {\"int\" | \"float\" | \"string\": value}";

std::string ErrorText(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

std::filesystem::path DirectoryOf(const std::string& path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

// nlohmann refuses to write invalid UTF-8, so such a string could never be saved.
bool IsValidUtf8(const std::string& s) {
    try {
        (void)Json(s).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// A killed writer leaves "<file>.tmp.<pid>". Only tmp files of processes that are gone (or of this
// process, which writes synchronously) are removed: a live writer's file is about to be renamed.
void RemoveStaleTmpFiles(const std::string& path) {
    const std::string file = std::filesystem::path(path).filename().string();
    if (file.empty()) return;  // a bare ".tmp.<pid>" prefix would match unrelated files
    const std::string prefix = file + ".tmp.";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(DirectoryOf(path), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0) continue;  // kill(0, ...) would address our own process group
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH))
            ::unlink(it->path().c_str());
    }
}

// Returns an empty string on success, otherwise what went wrong. The old file is untouched on
// failure: the new text only replaces it by the final rename.
std::string WriteAtomically(const std::string& path, const std::string& text) {
    const std::filesystem::path dir = DirectoryOf(path);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create the directory " + dir.string() + ": " + ec.message();

    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ErrorText("cannot create " + tmp, errno);
    std::string error;
    for (size_t done = 0; done < text.size() && error.empty();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n >= 0)
            done += static_cast<size_t>(n);
        else if (errno != EINTR)
            error = ErrorText("cannot write " + tmp, errno);
    }
    if (error.empty() && ::fsync(fd) != 0) error = ErrorText("cannot flush " + tmp, errno);
    if (::close(fd) != 0 && error.empty()) error = ErrorText("cannot close " + tmp, errno);
    if (error.empty() && ::rename(tmp.c_str(), path.c_str()) != 0)
        error = ErrorText("cannot rename " + tmp + " to " + path, errno);
    if (!error.empty()) {
        ::unlink(tmp.c_str());
        return error;
    }
    // The rename is only durable once the directory is synced; if that fails the new file is
    // still complete, so it is not reported.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return "";
}

// Picks the first free "<path>.corrupt", "<path>.corrupt.1", ... and renames the file to it.
// Returns the new name, or an empty string with `error` set.
std::string MoveAside(const std::string& path, std::string& error) {
    struct stat st;
    for (int n = 0; n < 1000; ++n) {
        const std::string aside = path + ".corrupt" + (n == 0 ? "" : "." + std::to_string(n));
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        error = ErrorText("cannot rename it to " + aside, errno);
        return "";
    }
    error = "too many earlier .corrupt files";
    return "";
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
    Load();
}

SettingsStore SettingsStore::InMemory() {
    return SettingsStore();
}

std::string SettingsStore::DefaultPath() {
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/aloft/settings.json";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/aloft/settings.json";
    return "aloft-settings.json";
}

void SettingsStore::Load() {
    // A directory, FIFO or device at the path is never read (a FIFO would block) nor replaced
    // (as root, --settings /dev/null would otherwise become a regular file).
    if (std::string kind = NonRegularKind(path_); !kind.empty()) {
        RefusePath(kind);
        return;
    }
    RemoveStaleTmpFiles(path_);
    // O_NONBLOCK: should a FIFO appear after the check above, open() still returns at once.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            Log::Warning(Str() << "settings: " << ErrorText("cannot open " + path_, errno)
                               << "; using defaults");
        return;
    }
    std::string text;
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        RefusePath(S_ISDIR(st.st_mode) ? "a directory" : "not a regular file");
        return;
    }
    // Far beyond any real store: treated as corrupt below, so it is moved aside, not read.
    const bool tooLarge = err == 0 && static_cast<size_t>(st.st_size) > kMaxJsonFileBytes;
    char buffer[16384];
    for (ssize_t n = 1; err == 0 && n != 0 && !tooLarge;) {
        n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno != EINTR)
            err = errno;
    }
    ::close(fd);
    // Unreadable is not corrupt: the file may be fine, so it is not moved aside.
    if (err != 0) {
        Log::Warning(Str() << "settings: " << ErrorText("cannot read " + path_, err)
                           << "; using defaults");
        return;
    }

    try {
        if (tooLarge)
            throw LoadError(path_, "",
                            "the file is " + std::to_string(st.st_size) + " bytes, more than " +
                                std::to_string(kMaxJsonFileBytes / kMiB) + " MiB");
        const Json root = ParseJsonText(text, path_);
        auto fail = [&](const std::string& at, const std::string& message) {
            throw LoadError(path_, at, message);
        };
        if (!root.is_object()) fail("", "expected an object, found " + JsonKindName(root));
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "version" && it.key() != "values")
                fail(JsonPathJoin("", it.key()), "unknown member");
        if (!root.contains("version") || root["version"] != kFormatVersion)
            fail("/version", "expected " + std::to_string(kFormatVersion));
        if (!root.contains("values") || !root["values"].is_object())
            fail("/values", "expected an object");
        values_ = ReadTaggedValues(root["values"], path_, "/values");
    } catch (const LoadError& e) {
        values_.clear();
        std::string error;
        const std::string aside = MoveAside(path_, error);
        const std::string where = e.jsonPath().empty() ? "" : " at " + e.jsonPath();
        Log::Warning(Str() << "settings file " << path_ << " is corrupt" << where << " ("
                           << e.message() << "); "
                           << (aside.empty() ? "could not move it aside: " + error
                                             : "moved it aside to " + aside)
                           << "; using defaults");
    }
}

std::map<std::string, SettingsStore::Value> SettingsStore::ReadTaggedValues(
    const Json& values, const std::string& file, const std::string& base) {
    auto fail = [&](const std::string& at, const std::string& message) {
        throw LoadError(file, at, message);
    };
    if (!values.is_object()) fail(base, "expected an object");
    std::map<std::string, Value> out;
    for (const auto& [key, tagged] : values.items()) {
        const std::string at = JsonPathJoin(base, key);
        if (!tagged.is_object() || tagged.size() != 1) fail(at, kTaggedValue);
        const std::string& kind = tagged.begin().key();
        const Json& v = tagged.begin().value();
        if (kind == "int" && v.is_number_integer() &&
            (v.is_number_unsigned() ? v.get<uint64_t>() <= INT_MAX
                                    : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX)) {
            out[key] = v.get<int>();
        } else if (kind == "float" && v.is_number() && std::isfinite(v.get<double>()) &&
                   std::fabs(v.get<double>()) <= FLT_MAX) {
            out[key] = static_cast<float>(v.get<double>());
        } else if (kind == "string" && v.is_string()) {
            out[key] = v.get<std::string>();
        } else {
            fail(JsonPathJoin(at, kind), std::string(kTaggedValue) + ", found " + JsonKindName(v));
        }
    }
    return out;
}

Json SettingsStore::ValuesJson() const {
    Json values = Json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) values[key]["int"] = *i;
        // The double of a float is printed with enough digits to read back the same float.
        else if (const float* f = std::get_if<float>(&value))
            values[key]["float"] = static_cast<double>(*f);
        else
            values[key]["string"] = std::get<std::string>(value);
    }
    return values;
}

SettingsStore SettingsStore::InMemoryFrom(const Json& values, const std::string& file,
                                          const std::string& jsonPath) {
    SettingsStore store;
    store.values_ = ReadTaggedValues(values, file, jsonPath);
    return store;
}

void SettingsStore::RefusePath(const std::string& kind) {
    refused_ = true;
    Log::Warning(Str() << "settings: " << path_ << " is " << kind
                       << ", not a settings file; settings are kept in memory and written nowhere");
}

bool SettingsStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    if (const float* f = std::get_if<float>(&it->second)) {
        // Clamped first: converting a float outside the int range is undefined.
        if (*f >= 2147483648.0f) return INT_MAX;
        if (*f < -2147483648.0f) return INT_MIN;
        return static_cast<int>(*f);
    }
    return defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return defaultValue;
}

namespace {
template <typename T>
T ClampStored(const std::string& key, T v, T lo, T hi) {
    const T clamped = std::clamp(v, lo, hi);
    if (clamped != v)
        Log::Warning(Str() << "settings: " << key << " " << v << " is outside " << lo << ".." << hi
                           << "; using " << clamped);
    return clamped;
}
}  // namespace

float SettingsStore::GetFloatIn(const std::string& key, float lo, float hi,
                                float defaultValue) const {
    // Stored floats are finite (the reader and SetFloat refuse others).
    return ClampStored(key, GetFloat(key, defaultValue), lo, hi);
}

int SettingsStore::GetIntIn(const std::string& key, int lo, int hi, int defaultValue) const {
    return ClampStored(key, GetInt(key, defaultValue), lo, hi);
}

std::string SettingsStore::GetString(const std::string& key,
                                     const std::string& defaultValue) const {
    const auto it = values_.find(key);
    const std::string* s = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return s != nullptr ? *s : defaultValue;
}

bool SettingsStore::SetInt(const std::string& key, int value) {
    return Set(key, value);
}

bool SettingsStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning(Str() << "settings: refused to store " << value << " under \"" << key
                           << "\" (not a finite number)");
        return false;
    }
    return Set(key, value);
}

bool SettingsStore::SetString(const std::string& key, const std::string& value) {
    return Set(key, value);
}

bool SettingsStore::DeleteKey(const std::string& key) {
    return values_.erase(key) == 0 || Save();
}

bool SettingsStore::DeleteAll() {
    values_.clear();
    return Save();
}

bool SettingsStore::Set(const std::string& key, Value value) {
    const std::string* text = std::get_if<std::string>(&value);
    if (!IsValidUtf8(key) || (text != nullptr && !IsValidUtf8(*text))) {
        Log::Warning("settings: refused to store a key or string value that is not valid UTF-8");
        return false;
    }
    values_[key] = std::move(value);
    return Save();
}

bool SettingsStore::Save() {
    if (path_.empty()) return true;
    if (refused_) return false;  // warned once at load
    // The path may have become a directory, FIFO or device since: still never replaced.
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        RefusePath(S_ISDIR(st.st_mode) ? "a directory" : "not a regular file");
        return false;
    }
    Json values = ValuesJson();
    const Json root = {{"version", kFormatVersion}, {"values", std::move(values)}};
    const std::string error = WriteAtomically(path_, root.dump(2) + "\n");
    if (error.empty()) {
        writeFailing_ = false;
        return true;
    }
    if (!writeFailing_)
        Log::Warning(Str() << "settings: " << error
                           << "; the value is kept in memory until a write succeeds");
    writeFailing_ = true;
    return false;
}

}  // namespace aloft

/*
 * Keeps recent flights as recordings in a folder under the user's data directory. KeepFlight
 * writes a flight under a fresh name, then lists the folder and deletes from the front of that
 * list until only the newest are left. This relies on names that carry the time in fixed width, so
 * sorting them as text puts the oldest first.
 */
#include "platform/loop/FlightsFolder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace aloft {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "flight-";
constexpr const char* kSuffix = ".aloftrec";

// The size test comes before the subtraction, which would wrap for a name shorter than the suffix.
// Files that fail the test are neither listed nor pruned.
bool IsKeptName(const std::string& name) {
    return name.rfind(kPrefix, 0) == 0 && name.size() > std::string(kSuffix).size() &&
           name.compare(name.size() - std::string(kSuffix).size(), std::string::npos, kSuffix) == 0;
}

// "flight-20270103-071500-123456-<pid>-<n>.aloftrec": UTC to the microsecond, so the names sort
// as the flights ended, and the process and a counter so two never share a name.
std::string NewName() {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The part below a second, padded to six digits in the name: 42 becomes 000042 and so sorts
    // before 000100.
    const long long micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%s%04d%02d%02d-%02d%02d%02d-%06lld-%d-%u%s", kPrefix,
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  micros, static_cast<int>(::getpid()), counter++, kSuffix);
    return text;
}

}  // namespace

std::string FlightsFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "aloft" / "flights").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return (fs::path(home) / ".local" / "share" / "aloft" / "flights").string();
    return "";
}

std::vector<std::string> KeptFlights() {
    std::vector<std::string> out;
    const std::string folder = FlightsFolder();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return out;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsKeptName(it->path().filename().string()))
            out.push_back(it->path().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string KeepFlight(const FlightRecording& recording, size_t keep) {
    const std::string folder = FlightsFolder();
    if (folder.empty()) {
        Log::Warning("flight not kept: no HOME or XDG_DATA_HOME to keep it under");
        return "";
    }
    std::error_code ec;
    // The error is not looked at here: if the folder is still absent, the write below throws and
    // is logged.
    fs::create_directories(folder, ec);
    const std::string path = (fs::path(folder) / NewName()).string();
    try {
        WriteRecordingFile(path, recording);
    } catch (const std::exception& e) {
        Log::Warning(Str() << "flight not kept: " << e.what());
        return "";
    }
    std::vector<std::string> kept = KeptFlights();
    // Adding to i avoids kept.size() - keep, which would wrap with few files. With 22 files and
    // keep 20, files 0 and 1 go; with 3 files none do.
    for (size_t i = 0; i + keep < kept.size(); ++i) fs::remove(kept[i], ec);
    return path;
}

}  // namespace aloft

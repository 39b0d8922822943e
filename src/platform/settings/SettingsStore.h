#pragma once

#include <map>

#include <string>
#include <variant>
#include "platform/core/Json.h"

namespace aloft {

// The game's persistent key/value store of integers, floats and strings (tilt sensitivity, camera
// view, atmosphere settings). Main thread only.
//
// File format (docs/settings.md): one JSON object, pretty-printed, keys sorted, every value tagged
// with its kind so that an int 1 and a float 1.0 stay distinct:
//   {"values": {"Cam": {"int": 2}, "name": {"string": "x"}, "tiltSens": {"float": 1.5}},
//    "version": 1}
// Floats are written as the double of the float (shortest round-trip digits), so they read back
// bit for bit. Anything else (not JSON, not this shape, an int outside 32 bits, a float outside the
// float range, unknown members) makes the whole file corrupt: it is renamed aside to
// "<path>.corrupt" (or "<path>.corrupt.N", never overwriting an earlier one), one warning names
// both paths, and the store starts empty.
//
// Every write rewrites the whole file atomically: "<path>.tmp.<pid>" in the same directory is
// written, fsynced and renamed over the old file, then the directory is fsynced. A killed writer
// can leave its tmp file behind; opening a store removes "<path>.tmp.<pid>" files whose process is
// gone (or is this process), and leaves those of live processes alone. When two processes write
// the same file the last whole write wins. A symlinked settings file is replaced by a regular file.
// A path that is a directory, FIFO or device (or a symlink to one) is neither read nor written:
// one warning, and the store lives in memory. A file over 64 MiB counts as corrupt.
class SettingsStore {
public:
    // Backed by a file, loaded now. A missing file is an empty store, without a message.
    explicit SettingsStore(std::string path);
    // Not backed by a file (tests, --settings none): writes always succeed.
    static SettingsStore InMemory();
    // $XDG_CONFIG_HOME/aloft/settings.json (an absolute XDG_CONFIG_HOME only), else
    // $HOME/.config/aloft/settings.json, else "aloft-settings.json" in the working directory.
    static std::string DefaultPath();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) = default;
    SettingsStore& operator=(SettingsStore&&) = default;

    // True for a key of any kind.
    bool HasKey(const std::string& key) const;

    // A missing key reads as the default (0 / 0.0 / ""). Numbers convert between kinds: an int key
    // reads as a float of its value, a float key reads as an int truncated towards zero and clamped
    // to the int range (2.7 -> 2, -2.7 -> -2). A string key read as a number, or a number read as
    // a string, gives the default, like a missing key.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    // A stored number that reaches a component: read as above, then clamped to lo..hi with one
    // warning naming the key, the stored value and the range (the file may hold any number,
    // hand-edited or from an older build). The stored value itself is left as it is.
    float GetFloatIn(const std::string& key, float lo, float hi, float defaultValue) const;
    int GetIntIn(const std::string& key, int lo, int hi, int defaultValue) const;

    // Each call writes the file at once (creating its directory if needed) and returns whether the
    // write succeeded. A failed write keeps the new value in memory (the next successful write
    // saves it) and leaves the old file intact; the first failure logs one warning, further
    // failures stay quiet until a write succeeds again, so a slider dragged on a read-only disk
    // does not flood the log. Refused with a warning and false, leaving the store unchanged: a
    // non-finite float, and a key or string value that is not valid UTF-8 (JSON could not hold it).
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    // Deleting a missing key changes nothing and returns true without writing.
    bool DeleteKey(const std::string& key);
    // Leaves a file with no values (the file itself stays).
    bool DeleteAll();

    const std::string& path() const { return path_; }  // empty for in-memory

    // Every value, tagged as in the file's "values" object: what a recording keeps so that a
    // replay reads the settings the flight read.
    Json ValuesJson() const;
    // An in-memory store holding such values; throws LoadError naming `file` and the JSON path
    // of a value that is not one of the tagged kinds.
    static SettingsStore InMemoryFrom(const Json& values, const std::string& file,
                                      const std::string& jsonPath);

private:
    using Value = std::variant<int, float, std::string>;

    SettingsStore() = default;
    void Load();
    static std::map<std::string, Value> ReadTaggedValues(const Json& values,
                                                         const std::string& file,
                                                         const std::string& base);
    bool Set(const std::string& key, Value value);
    bool Save();

    std::string path_;
    std::map<std::string, Value> values_;
    bool writeFailing_ = false;  // a warning was given and no write has succeeded since
    bool refused_ = false;       // the path is a directory, FIFO or device: never written
    void RefusePath(const std::string& kind);
};

}  // namespace aloft

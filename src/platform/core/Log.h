#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace aloft {

// One line per message on standard error: "[level] text". Tests capture the lines with
// Log::Capture.
class Log {
public:
    enum class Level { Debug, Info, Warning, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Write(Level level, std::string_view message);
    static void Debug(std::string_view m) { Write(Level::Debug, m); }
    static void Info(std::string_view m) { Write(Level::Info, m); }
    static void Warning(std::string_view m) { Write(Level::Warning, m); }
    static void Error(std::string_view m) { Write(Level::Error, m); }

    // Messages below this level are dropped (Debug lines are shown by default).
    static void SetMinLevel(Level level);
    static const char* LevelName(Level level);

    // Redirects every line to a sink for the life of the object (tests).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::string& text() const { return text_; }
        int count() const { return count_; }
        bool Contains(std::string_view s) const { return text_.find(s) != std::string::npos; }

    private:
        std::string text_;
        int count_ = 0;
        Sink previous_;
    };

private:
    static Sink SetSink(Sink sink);
};

// Builds a message with stream syntax: Log::Warning(Str() << "x = " << x).
class Str {
public:
    template <typename T>
    Str& operator<<(const T& v) {
        ss_ << v;
        return *this;
    }
    // Valid until the Str is gone, which for a temporary is the end of the statement.
    operator std::string_view() const {
        cache_ = ss_.str();
        return cache_;
    }
    std::string str() const { return ss_.str(); }

private:
    std::ostringstream ss_;
    mutable std::string cache_;
};

}  // namespace aloft

/*
 * Drops messages below a minimum level, flattens the rest to one line and passes them to a single
 * process-wide sink, standard error until a Capture swaps in its own and later restores the
 * previous one.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace aloft {

namespace {

void WriteToStderr(Log::Level level, std::string_view message) {
    // The precision bounds the print, since a string_view need not end in NUL.
    std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level), static_cast<int>(message.size()),
                 message.data());
}

// A function-local static is built on first use, so logging works even from another file's static
// initialisers.
Log::Sink& CurrentSink() {
    static Log::Sink sink = WriteToStderr;
    return sink;
}

Log::Level& MinLevel() {
    static Log::Level level = Log::Level::Debug;
    return level;
}

}  // namespace

void Log::Write(Level level, std::string_view message) {
    if (level < MinLevel()) return;
    // One message, one line: embedded newlines would break line-based readers.
    std::string line(message);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    CurrentSink()(level, line);
}

void Log::SetMinLevel(Level level) {
    MinLevel() = level;
}

const char* Log::LevelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "?";
}

Log::Sink Log::SetSink(Sink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}

Log::Capture::Capture() {
    previous_ = SetSink([this](Level level, std::string_view m) {
        text_ += "[";
        text_ += LevelName(level);
        text_ += "] ";
        text_ += m;
        text_ += "\n";
        ++count_;
    });
}

Log::Capture::~Capture() {
    // Nested captures must end in reverse order of creation, or this reinstalls a sink whose
    // Capture is already destroyed.
    SetSink(std::move(previous_));
}

}  // namespace aloft

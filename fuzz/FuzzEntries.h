#pragma once

#include <string>
#include <string_view>

namespace aloft::fuzz {

// One entry per reader, shared by the libFuzzer targets (fuzz/*Fuzz.cpp) and the regression
// test that replays fuzz/regressions/ in every build. Each feeds bytes to its reader the way a
// file would reach it. Bad input must end in a LoadError, which is caught here; anything else
// (a crash, a sanitizer report, another exception, a hang) is a finding.

// Loads the bytes as a scene file named `asFile` (templates resolve from its folder), starts
// it and runs a few frames with the R key (the cannon's fire key) held.
void LoadScene(std::string_view bytes, const std::string& asFile);
// Parses the bytes as an input timeline against the shipped bindings and plays it.
void PlayTimeline(std::string_view bytes);
// Parses the bytes as a timeline and gives its "set" and "call" events to the default scene,
// checked as a headless run checks them, one a frame in file order whatever their times (at
// most 64), then flies a few frames more.
void ApplyEvents(std::string_view bytes);
// Reads the bytes as a flight recording; one that reads is written again and must read back
// the same, and its input is played into an Input for up to 20000 frames.
void ReadRecording(std::string_view bytes);
// Writes the bytes as a settings file, opens a store on it, reads, writes and deletes a key.
void OpenSettings(std::string_view bytes);

}  // namespace aloft::fuzz

#pragma once

#include <string>
#include <vector>

#include "platform/loop/FlightRecording.h"

namespace aloft {

// Where the last flights are kept. The one place that says so: another platform (a browser's
// storage) puts its own answer here.
//
// $XDG_DATA_HOME/aloft/flights when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/aloft/flights, else "" (nowhere to keep them).
std::string FlightsFolder();

// How many flights the folder keeps; the oldest go first.
constexpr size_t kKeptFlights = 20;

// Writes the flight into the folder as the newest one and removes the oldest beyond `keep`.
// Returns the file written, or "" with one warning when it could not be kept (the flight itself
// is never at stake for that).
std::string KeepFlight(const FlightRecording& recording, size_t keep = kKeptFlights);

// The kept flights' files, oldest first.
std::vector<std::string> KeptFlights();

}  // namespace aloft

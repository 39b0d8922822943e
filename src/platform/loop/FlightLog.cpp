/*
 * Turns a stream of position samples into one fix per whole second of game time and prints those
 * fixes as IGC or GPX text. Add converts a sample to degrees and interpolates between it and the
 * sample before, so samples have to arrive in time order. Igc and Gpx read the stored fixes
 * without changing them and can be called repeatedly. Both add a fix's second to the UTC start
 * time to get its stamp, and pass the aircraft and scene names through a filter that suits their
 * format.
 */
#include "platform/loop/FlightLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace aloft {

namespace {

constexpr double kA = 6378137.0;          // WGS 84 semi-major axis, m
constexpr double kE2 = 6.69437999014e-3;  // its first eccentricity squared
constexpr double kRad = std::numbers::pi / 180.0;

std::tm Utc(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// IGC's DDMMmmm / DDDMMmmm: degrees, minutes and thousandths of a minute, rounded.
std::string IgcAngle(double degrees, int degreeDigits, char positive, char negative) {
    // Rounding happens before the split, so 59.9999 minutes carries into the degrees instead of
    // printing as 60. Latitude -33.5 with two degree digits gives 2010000 thousandths, then 33 and
    // 30000, printed as "3330000S".
    const char hemisphere = degrees < 0 ? negative : positive;
    long long thousandths = std::llround(std::fabs(degrees) * 60000.0);
    const long long whole = thousandths / 60000;
    thousandths %= 60000;
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld%05lld%c", degreeDigits, whole, thousandths,
                  hemisphere);
    return text;
}

// The result is five characters at either sign, because a B record has fixed columns: 12.4 gives
// "00012" and -12.4 gives "-0012". The clamps keep the width when the height is out of range.
std::string IgcAltitude(double metres) {
    long long m = std::llround(metres);
    if (m > 99999) m = 99999;
    if (m < -9999) m = -9999;
    char text[16];
    if (m < 0)
        std::snprintf(text, sizeof text, "-%04lld", -m);
    else
        std::snprintf(text, sizeof text, "%05lld", m);
    return text;
}

// What an IGC header line may hold: printable ASCII, no line breaks.
std::string IgcText(const std::string& s) {
    std::string out;
    // A byte of 0x80 or more becomes '_' whether char is signed or not, so a two-byte UTF-8 letter
    // turns into two underscores.
    for (char c : s) out.push_back(c >= 0x20 && c < 0x7F ? c : '_');
    return out;
}

// Control characters other than tab are dropped. The cast to unsigned keeps bytes of 0x80 and up,
// so UTF-8 names survive.
std::string XmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
            out.push_back(c);
    }
    return out;
}

}  // namespace

FlightLog::FlightLog(int64_t startUtc, std::string aircraft, std::string scene)
    : startUtc_(startUtc), aircraft_(std::move(aircraft)), scene_(std::move(scene)) {}

void FlightLog::ToLatLon(const SceneSettings& o, double east, double north, double& latitude,
                         double& longitude) {
    const double phi = o.originLatitude * kRad;
    const double s = std::sin(phi);
    const double w = 1.0 - kE2 * s * s;
    // Both radii are taken at the origin's latitude and used for the whole scene. Metres over a
    // radius are radians, and dividing by kRad makes them degrees.
    const double meridian = kA * (1.0 - kE2) / (w * std::sqrt(w));  // north-south radius
    const double normal = kA / std::sqrt(w);                        // east-west, at the equator
    latitude = o.originLatitude + north / meridian / kRad;
    longitude = o.originLongitude + east / (normal * std::cos(phi)) / kRad;
    // Brings a track that crosses the date line back into range: 179.99 plus 0.02 gives 180.01,
    // which becomes -179.99.
    if (longitude > 180.0) longitude -= 360.0;
    if (longitude < -180.0) longitude += 360.0;
}

void FlightLog::Add(const SceneSettings& origin, Vec3 p, double time) {
    Fix now;
    ToLatLon(origin, p.x, p.z, now.latitude, now.longitude);
    now.altitude = origin.originAltitude + p.y;
    // The first sample is stored as second 0 at its own position, since there is nothing before it
    // to interpolate from.
    if (!any_) {
        any_ = true;
        now.second = 0;
        fixes_.push_back(now);
        lastTime_ = time;
        last_ = now;
        return;
    }
    // Each whole second between the last sample and this one, placed along the way.
    for (long long k = fixes_.back().second + 1; k <= time + 1e-9 && time > lastTime_; ++k) {
        // With samples at 0.98 s and 1.02 s, second 1 gets f = 0.02 / 0.04 = 0.5. The loop's 1e-9
        // accepts a clock that sums to just under a whole second, and the clamp then holds f at 1.
        // Its time > lastTime_ test prevents a division by zero.
        const double f = std::clamp((k - lastTime_) / (time - lastTime_), 0.0, 1.0);
        Fix fix;
        fix.second = k;
        fix.latitude = last_.latitude + (now.latitude - last_.latitude) * f;
        fix.longitude = last_.longitude + (now.longitude - last_.longitude) * f;
        fix.altitude = last_.altitude + (now.altitude - last_.altitude) * f;
        fixes_.push_back(fix);
    }
    lastTime_ = time;
    last_ = now;
}

std::string FlightLog::Igc() const {
    const std::tm d = Utc(startUtc_);
    char line[128];
    std::string out = "AXXXALO Aloft flight simulator\r\n";
    // tm_mon counts from 0 and tm_year from 1900, so 2025 is 125 and prints as 25.
    std::snprintf(line, sizeof line, "HFDTE%02d%02d%02d\r\n", d.tm_mday, d.tm_mon + 1,
                  d.tm_year % 100);
    out += line;
    out += "HFFXA010\r\n";
    out += "HFPLTPILOTINCHARGE:Aloft pilot\r\n";
    out += "HFGTYGLIDERTYPE:" + IgcText(aircraft_) + "\r\n";
    out += "HFGIDGLIDERID:\r\n";
    out += "HFDTM100GPSDATUM:WGS-1984\r\n";
    out += "HFRFWFIRMWAREVERSION:1\r\n";
    out += "HFFTYFRTYPE:Aloft,flight simulator\r\n";
    out += "HFALPALTPRESSURE:ISA\r\n";
    out += "LXXXSCENE " + IgcText(scene_) + "\r\n";
    for (const Fix& f : fixes_) {
        // The clock time comes from the absolute second, so a flight past midnight rolls over to
        // 00:00:00.
        const std::tm t = Utc(startUtc_ + f.second);
        std::snprintf(line, sizeof line, "B%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
        // The simulated air is the standard atmosphere: pressure altitude is the height above sea
        // level, as the satellite altitude is.
        const std::string alt = IgcAltitude(f.altitude);
        out += line + IgcAngle(f.latitude, 2, 'N', 'S') + IgcAngle(f.longitude, 3, 'E', 'W') + "A" +
               alt + alt + "\r\n";
    }
    return out;
}

std::string FlightLog::Gpx() const {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"Aloft\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "  <trk>\n    <name>" +
        XmlText(aircraft_ + " - " + scene_) + "</name>\n    <trkseg>\n";
    char line[256];
    for (const Fix& f : fixes_) {
        const std::tm t = Utc(startUtc_ + f.second);
        // Seven decimals of a degree are about a centimetre on the ground.
        std::snprintf(line, sizeof line,
                      "      <trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele>"
                      "<time>%04d-%02d-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
                      f.latitude, f.longitude, f.altitude, t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        out += line;
    }
    out += "    </trkseg>\n  </trk>\n</gpx>\n";
    return out;
}

}  // namespace aloft

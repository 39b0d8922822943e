/*
 * Records what reached a run from outside, frame by frame, packs it into a compact checksummed
 * file, and plays it back. FlightRecorder gathers events until EndFrame closes the frame, and
 * stores frames as runs: one length, a repeat count, and events that belong to the run's first
 * frame. EncodeRecording and DecodeRecording walk the same opcode stream and must update their
 * "last value" state at the same points, or the deltas decode wrongly. FlightPlayer steps through
 * the runs: BeginFrame comes first, then Poll and TakeSceneEvents hand out that frame's events.
 */
#include "platform/loop/FlightRecording.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>

#include "platform/core/LoadError.h"
#include "platform/devices/InputBindings.h"
#include "platform/ui/Canvas.h"

namespace aloft {

namespace {

// Eight characters with no terminating zero, so it is written and compared by sizeof and not as a
// C string.
constexpr char kMagic[8] = {'A', 'L', 'O', 'F', 'T', 'R', 'E', 'C'};
// The largest frame count a recording may hold: a run no longer than the drivers allow.
constexpr uint64_t kMaxFrames = 1'000'000'000ULL;

// Body opcodes (docs/replay.md).
enum Op : uint8_t {
    // Adds a text to the name table. Names are numbered 0, 1, 2 in order of appearance, and later
    // key and axis entries refer to that number.
    kName = 0x01,
    kKeyDown = 0x02,
    kKeyUp = 0x03,
    kController = 0x04,
    kTouchDown = 0x05,
    kTouchMove = 0x06,
    kTouchUp = 0x07,
    kTouchCancel = 0x08,
    kPointerMove = 0x09,
    kPointerButton = 0x0A,
    kAcceleration = 0x0B,
    kAxisOverride = 0x0C,
    kAxisClear = 0x0D,
    kScreen = 0x0E,
    kSceneEvent = 0x0F,
    // The same axis or stick as the entry of that kind before, its new value's bits XOR its
    // last value's, as a varint: a stick moving every frame costs two or three bytes.
    kAxisOverrideAgain = 0x10,
    kControllerAgain = 0x11,
    kJoystickAdded = 0x12,    // zigzag id, GUID, name, varint axes
    kJoystickAxis = 0x13,     // zigzag id, varint axis, float
    kJoystickRemoved = 0x14,  // zigzag id
    // A frame entry closes a frame: the events since the previous frame entry belong to it. The
    // length forms differ just in how they spell the length.
    kFrameSame = 0x40,        // a frame as long as the one before
    kFrameFloat = 0x41,       // f32
    kFrameMicros = 0x42,      // zigzag varint: whole microseconds less the last frame's
    kFramesRepeat = 0x43,     // varint n >= 1: n more frames as long as the one before, no events
    kEnd = 0x7F,
};

// Float forms (the byte before each float).
enum FloatForm : uint8_t { kWhole = 0, kStick = 1, kRaw = 2 };

// The usual reflected CRC-32, a byte at a time through a table that is built once, on the first
// call.
uint32_t Crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Lengths and values are compared through their bits and not with ==, because 0.0 and -0.0 are
// equal as floats but would not replay as the same bits.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float FromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Folds the sign into the lowest bit so that small numbers of either sign make short varints: 0,
// -1, 1, -2 become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

// Undoes ZigZag: for 3, the half is 1 and the low bit gives a mask of -1, and 1 ^ -1 is -2.
int64_t UnZigZag(uint64_t u) {
    return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
}

// A window frame's length is a whole number of microseconds (the windowed driver rounds it):
// held as one, it costs a byte or two instead of four.
float MicrosToSeconds(int64_t micros) {
    // The encoder chooses the microsecond form just when this function returns the same bits as
    // the original length, and the decoder calls it too. Changing the arithmetic here changes the
    // frame lengths of recordings already written.
    return static_cast<float>(static_cast<double>(micros) * 1e-6);
}

// A stick value from SDL: a whole number over 32767 or 32768.
float StickValue(int64_t k) {
    // The two divisors make both ends exact: 32767 gives 1 and -32768 gives -1.
    return k >= 0 ? static_cast<float>(k) / 32767.0f : static_cast<float>(k) / 32768.0f;
}

// Appends the primitives of the format to a byte string. Fixed-width integers go out lowest byte
// first whatever the machine's own order, and Reader takes them back the same way.
class Writer {
public:
    std::string out;
    void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) {
        for (int i = 0; i < 2; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Var(uint64_t v) {
        // Seven bits to a byte, lowest first, with the high bit set while more follow: 300 becomes
        // 0xAC 0x02.
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    void Bytes(std::string_view s) {
        Var(s.size());
        out.append(s);
    }
    // The shortest form that reads back the same bits.
    void Float(float f) {
        // The bound keeps the cast to int64_t defined and matches the limit Reader puts on whole
        // numbers. 1500 goes out as its form byte and a two-byte varint.
        if (std::isfinite(f) && std::fabs(f) < 1e9f) {
            const int64_t whole = static_cast<int64_t>(f);
            // Comparing bits sends -0.0 past this form and the stick form, as both would give back
            // +0.0, so it is written raw.
            if (Bits(static_cast<float>(whole)) == Bits(f)) {
                U8(kWhole);
                Var(ZigZag(whole));
                return;
            }
            if (std::fabs(f) <= 1.0f) {
                // The multiplication may land beside a whole number, so k is a candidate until
                // StickValue(k) gives the same bits. For 0.5 the candidate is 16384, and 16384 /
                // 32767 is not 0.5, so that value goes raw.
                const int64_t k =
                    static_cast<int64_t>(std::lround(f * (f >= 0 ? 32767.0f : 32768.0f)));
                if (Bits(StickValue(k)) == Bits(f)) {
                    U8(kStick);
                    Var(ZigZag(k));
                    return;
                }
            }
        }
        U8(kRaw);
        U32(Bits(f));
    }
};

// Reads what Writer wrote and throws LoadError at the first thing that does not fit. Single bytes
// pass the end check in U8 and texts are checked against left(), so reads stay inside the view. It
// keeps a view and a reference, so the bytes and the file name must outlive it.
class Reader {
public:
    Reader(std::string_view bytes, const std::string& file) : s_(bytes), file_(file) {}
    // The position counts from the start of this Reader's view. For the body reader in
    // DecodeRecording that is an offset into the body, not into the file.
    [[noreturn]] void Fail(const std::string& why) const {
        throw LoadError(
            file_, "",
            "not a usable flight recording: " + why + " (at byte " + std::to_string(pos_) + ")");
    }
    size_t pos() const { return pos_; }
    size_t left() const { return s_.size() - pos_; }
    uint8_t U8() {
        if (pos_ >= s_.size()) Fail("it ends early (truncated)");
        return static_cast<uint8_t>(s_[pos_++]);
    }
    uint16_t U16() {
        uint16_t v = 0;
        for (int i = 0; i < 2; ++i) v |= static_cast<uint16_t>(U8()) << (8 * i);
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    uint64_t Var() {
        uint64_t v = 0;
        // Ten bytes at most, at shifts 0 to 63. A tenth byte that still has its continuation bit
        // set ends the loop and fails.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = U8();
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail("a number runs past 64 bits");
    }
    std::string_view Bytes(size_t max) {
        const uint64_t n = Var();
        // Checking against left() before moving pos_ means a huge length can neither overflow the
        // position nor run past the end.
        if (n > max || n > left()) Fail("a text of " + std::to_string(n) + " bytes");
        std::string_view v = s_.substr(pos_, n);
        // The returned view points into the input bytes, so callers that keep the text copy it.
        pos_ += n;
        return v;
    }
    float Float() {
        float f = 0.0f;
        switch (U8()) {
            case kWhole: {
                const int64_t v = UnZigZag(Var());
                if (v <= -1'000'000'000 || v >= 1'000'000'000) Fail("a whole number too large");
                f = static_cast<float>(v);
                break;
            }
            case kStick: {
                const int64_t k = UnZigZag(Var());
                if (k < -32768 || k > 32767) Fail("a stick value out of range");
                f = StickValue(k);
                break;
            }
            case kRaw:
                f = FromBits(U32());
                break;
            default:
                Fail("an unknown number form");
        }
        // This stands after the switch so that it covers the raw form too, where the bits can
        // spell an infinity or a NaN.
        if (!std::isfinite(f)) Fail("a number that is not finite");
        return f;
    }

private:
    std::string_view s_;
    const std::string& file_;
    size_t pos_ = 0;
};

// The pointer may lead into s itself, so it is good for as long as s lives and stays unchanged.
const char* DriverOr(const std::string& s) {
    return s.empty() ? "headless" : s.c_str();
}

}  // namespace

long long FlightRecording::FrameCount() const {
    uint64_t n = 0;
    // Counts frames and not runs: two runs with repeats 1 and 5 are 6 frames.
    for (const Run& r : runs) n += r.repeat;
    return static_cast<long long>(n);
}

double FlightRecording::Seconds() const {
    double s = 0.0;
    // Multiplies in double, since a float sum would drift over a long recording.
    for (const Run& r : runs) s += static_cast<double>(r.seconds) * static_cast<double>(r.repeat);
    return s;
}

float RoundedFrameSeconds(double seconds) {
    // The negated comparison also catches NaN, for which llround has no useful answer. Such
    // lengths, negative ones and those above 1e5 s are converted to float without rounding.
    if (!(seconds >= 0.0) || seconds > 1e5) return static_cast<float>(seconds);
    // 1/60 s becomes 16667 microseconds and then the float nearest 0.016667, a value that
    // EncodeRecording can store in its microsecond form.
    return MicrosToSeconds(std::llround(seconds * 1e6));
}

std::string ContentHash(std::string_view bytes) {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a, 64 bits
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ULL;
    }
    // Sixteen hex digits and the terminator. Padding with zeros gives every hash the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Builds the JSON header and the opcode body separately, then joins them with their sizes and a
// checksum. The body depends on running state (names, last values, last length), so entries have
// to be written in playing order.
std::string EncodeRecording(const FlightRecording& r) {
    // The seed is stored as text because many JSON readers hold numbers as doubles, which cannot
    // keep all 64 bits.
    Json header = {{"program", r.program},
                   {"driver", DriverOr(r.driver)},
                   {"scene", r.scene},
                   {"sceneHash", r.sceneHash},
                   {"seed", std::to_string(r.seed)},
                   {"started", r.started},
                   {"bindings", r.bindings},
                   {"settings", r.settings},
                   {"fps", r.fps},
                   {"screen", {r.screen.x, r.screen.y}},
                   {"frames", r.FrameCount()},
                   {"seconds", r.Seconds()}};
    // A negative courseReload means there is no course, and both keys are then left out. The
    // decoder demands courseReload whenever course is there.
    if (r.courseReload >= 0) {
        header["course"] = r.course;
        header["courseReload"] = r.courseReload;
    }
    Writer body;
    std::map<std::string, uint64_t, std::less<>> names;
    // Returns a name's index and writes its kName entry on first use. Call it before writing the
    // opcode of the entry that needs the index, otherwise the kName entry would land in the middle
    // of that entry.
    auto name = [&](const std::string& n) {
        auto it = names.find(n);
        if (it != names.end()) return it->second;
        body.U8(kName);
        body.Bytes(n);
        const uint64_t index = names.size();
        names.emplace(n, index);
        return index;
    };
    bool haveLength = false;
    float lastSeconds = 0.0f;
    // The value of the last kFrameMicros entry, which is not necessarily the last frame's length:
    // the same-length and float forms leave it alone, here and in the decoder.
    int64_t lastMicros = 0;
    // The last axis override and stick entries, and each one's last value.
    int64_t lastOverride = -1, lastStick = -1;
    // Keyed by name index. The values stay when another axis takes over, though the short form
    // needs the same axis twice in a row.
    std::map<uint64_t, uint32_t> overrideBits;
    std::array<uint32_t, InputBindings::kControllerAxisCount> stickBits{};
    for (const FlightRecording::Run& run : r.runs) {
        for (uint32_t i = 0; i < run.eventCount; ++i) {
            const FlightRecording::Event& ev = r.events[run.firstEvent + i];
            if (ev.kind == FlightRecording::Event::Kind::Screen) {
                body.U8(kScreen);
                body.Float(ev.screen.x);
                body.Float(ev.screen.y);
                continue;
            }
            if (ev.kind == FlightRecording::Event::Kind::Scene) {
                body.U8(kSceneEvent);
                body.Bytes(ev.scene.dump());
                continue;
            }
            const InputEvent& e = ev.input;
            using K = InputEvent::Kind;
            switch (e.kind) {
                case K::KeyDown:
                case K::KeyUp:
                case K::AxisClear: {
                    // The name comes first, so a new key yields a complete kName entry and then
                    // its own entry.
                    const uint64_t n = name(e.name);
                    body.U8(e.kind == K::KeyDown ? kKeyDown
                            : e.kind == K::KeyUp ? kKeyUp
                                                 : kAxisClear);
                    body.Var(n);
                    break;
                }
                case K::AxisOverride: {
                    const uint64_t n = name(e.name);
                    // Events of other kinds in between do not matter, because they leave
                    // lastOverride as it is.
                    if (lastOverride == static_cast<int64_t>(n)) {
                        body.U8(kAxisOverrideAgain);
                        // Near values share their sign, exponent and top bits, which cancel and
                        // leave a small number. From 0.5 to 0.75 it is 0x3F000000 ^ 0x3F400000 =
                        // 0x00400000, and an unchanged value gives 0, a single byte.
                        body.Var(Bits(e.a) ^ overrideBits[n]);
                    } else {
                        body.U8(kAxisOverride);
                        body.Var(n);
                        body.Float(e.a);
                    }
                    lastOverride = static_cast<int64_t>(n);
                    overrideBits[n] = Bits(e.a);
                    break;
                }
                case K::ControllerAxis: {
                    // The index addresses stickBits directly, so it has to be from 0 to
                    // kControllerAxisCount - 1.
                    const auto axis = static_cast<size_t>(e.index);
                    if (lastStick == e.index) {
                        body.U8(kControllerAgain);
                        body.Var(Bits(e.a) ^ stickBits[axis]);
                    } else {
                        body.U8(kController);
                        body.Var(axis);
                        body.Float(e.a);
                    }
                    // Updated after both forms, so the next short entry is taken against this
                    // value. The decoder does the same in its two controller cases.
                    lastStick = e.index;
                    stickBits[axis] = Bits(e.a);
                    break;
                }
                case K::TouchDown:
                case K::TouchMove:
                case K::TouchUp:
                    body.U8(e.kind == K::TouchDown   ? kTouchDown
                            : e.kind == K::TouchMove ? kTouchMove
                                                     : kTouchUp);
                    // Finger numbers are written unsigned and must not be negative: the decoder
                    // refuses anything above the largest int.
                    body.Var(static_cast<uint64_t>(e.index));
                    body.Float(e.a);
                    body.Float(e.b);
                    break;
                case K::TouchCancel:
                    body.U8(kTouchCancel);
                    body.Var(static_cast<uint64_t>(e.index));
                    break;
                case K::PointerMove:
                    body.U8(kPointerMove);
                    body.Float(e.a);
                    body.Float(e.b);
                    break;
                case K::JoystickAdded:
                    body.U8(kJoystickAdded);
                    // Joystick numbers may be negative, hence the zigzag, unlike finger and
                    // controller axis numbers.
                    body.Var(ZigZag(e.index));
                    body.Bytes(e.name);
                    body.Bytes(e.label);
                    body.Var(static_cast<uint64_t>(std::max(e.count, 0)));
                    break;
                case K::JoystickAxis:
                    body.U8(kJoystickAxis);
                    body.Var(ZigZag(e.index));
                    body.Var(static_cast<uint64_t>(std::max(e.count, 0)));
                    body.Float(e.a);
                    break;
                case K::JoystickRemoved:
                    body.U8(kJoystickRemoved);
                    body.Var(ZigZag(e.index));
                    break;
                case K::PointerButton:
                    body.U8(kPointerButton);
                    body.U8(e.down ? 1 : 0);
                    break;
                case K::Acceleration:
                    body.U8(kAcceleration);
                    body.Float(e.a);
                    body.Float(e.b);
                    body.Float(e.c);
                    break;
            }
        }
        // The frame's length, then the frames after it that repeat it without events.
        const float s = run.seconds;
        // For 0.016667f this is 16667, and MicrosToSeconds gives back the same bits. After a frame
        // of 16666 microseconds the entry then holds a difference of 1, one byte once zigzagged.
        const int64_t micros = std::llround(static_cast<double>(s) * 1e6);
        // haveLength is needed because lastSeconds starts at 0: a first frame of zero length would
        // otherwise refer to a frame that does not exist.
        if (haveLength && Bits(s) == Bits(lastSeconds)) {
            body.U8(kFrameSame);
        } else if (std::isfinite(s) && std::fabs(s) < 1e6f &&
                   Bits(MicrosToSeconds(micros)) == Bits(s)) {
            body.U8(kFrameMicros);
            body.Var(ZigZag(micros - lastMicros));
            // Moves in this branch alone. The decoder adds each difference to its own copy, so the
            // two must change together.
            lastMicros = micros;
        } else {
            body.U8(kFrameFloat);
            body.U32(Bits(s));
        }
        haveLength = true;
        lastSeconds = s;
        // The frame entry above stands for one frame, so a run of 5 writes a repeat of 4. The
        // repeated frames carry no events, as a run's events belong to its first frame.
        if (run.repeat > 1) {
            body.U8(kFramesRepeat);
            body.Var(run.repeat - 1);
        }
    }
    body.U8(kEnd);

    // The layout is the magic, a 16-bit version, a 32-bit header size, the header, a 32-bit body
    // size, the body, and a 32-bit checksum.
    Writer file;
    file.out.append(kMagic, sizeof kMagic);
    file.U16(FlightRecording::kFormatVersion);
    const std::string headerText = header.dump();
    file.U32(static_cast<uint32_t>(headerText.size()));
    file.out.append(headerText);
    file.U32(static_cast<uint32_t>(body.out.size()));
    file.out.append(body.out);
    // The checksum is worked out before U32 appends it, so it covers everything in front of
    // itself, magic and sizes included.
    file.U32(Crc32(file.out));
    return file.out;
}

// Checks the container first (size, magic, version, section sizes, checksum), then the header's
// fields, then replays the opcodes into runs and events. The first thing wrong throws LoadError,
// so a caller gets a whole recording or none.
FlightRecording DecodeRecording(std::string_view bytes, const std::string& file) {
    Reader in(bytes, file);
    if (bytes.size() > FlightRecording::kMaxFileBytes)
        in.Fail("it is " + std::to_string(bytes.size()) + " bytes, more than " +
                std::to_string(FlightRecording::kMaxFileBytes / kMiB) + " MiB");
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        in.Fail("it does not start as one");
    // Stepping over the magic through the reader keeps its position right for the byte numbers in
    // later messages.
    for (size_t i = 0; i < sizeof kMagic; ++i) in.U8();
    const uint16_t version = in.U16();
    // This comes before the sizes are read, since a newer format may lay out the rest differently.
    // Versions from 1 up to the present one pass.
    if (version > FlightRecording::kFormatVersion)
        in.Fail("format version " + std::to_string(version) +
                " is newer than this program reads (" +
                std::to_string(FlightRecording::kFormatVersion) + ")");
    if (version == 0) in.Fail("format version 0");
    const uint32_t headerBytes = in.U32();
    // Comparing with left() first means the loop below cannot run off the end.
    if (headerBytes > FlightRecording::kMaxHeaderBytes || headerBytes > in.left())
        in.Fail("a header of " + std::to_string(headerBytes) + " bytes");
    const size_t headerAt = in.pos();
    for (uint32_t i = 0; i < headerBytes; ++i) in.U8();
    const uint32_t bodyBytes = in.U32();
    if (bodyBytes > in.left()) in.Fail("it ends early (truncated)");
    const size_t bodyAt = in.pos();
    for (uint32_t i = 0; i < bodyBytes; ++i) in.U8();
    const size_t crcAt = in.pos();
    const uint32_t crc = in.U32();
    // The checksum must be the last thing in the file. Bytes appended after it are not covered by
    // it, so they are refused here.
    if (in.left() != 0) in.Fail(std::to_string(in.left()) + " bytes after its end");
    if (Crc32(bytes.substr(0, crcAt)) != crc) in.Fail("its checksum does not match (damaged)");

    FlightRecording r;
    Json header;
    try {
        header = Json::parse(bytes.substr(headerAt, headerBytes));
    } catch (const std::exception&) {
        in.Fail("its header is not JSON");
    }
    // A missing key and one of the wrong type get the same message, and the error names the field
    // as a path such as /header/scene.
    auto text = [&](const char* key) -> std::string {
        if (!header.is_object() || !header.contains(key) || !header[key].is_string())
            throw LoadError(file, std::string("/header/") + key, "expected a text");
        return header[key].get<std::string>();
    };
    r.program = text("program");
    r.driver = text("driver");
    r.scene = text("scene");
    r.sceneHash = text("sceneHash");
    r.bindings = text("bindings");
    const std::string seed = text("seed");
    // strtoull would accept leading spaces and a sign, so the text has to be digits alone. The
    // largest value, 18446744073709551615, has 20 digits.
    if (seed.empty() || seed.size() > 20 ||
        seed.find_first_not_of("0123456789") != std::string::npos)
        throw LoadError(file, "/header/seed", "expected a whole number 0..2^64-1");
    // A 20-digit text can still be too large, which strtoull reports through errno. It does not
    // clear errno on success, so an older ERANGE would be mistaken for its own.
    errno = 0;
    const unsigned long long seedValue = std::strtoull(seed.c_str(), nullptr, 10);
    if (errno == ERANGE) throw LoadError(file, "/header/seed", "expected a whole number 0..2^64-1");
    r.seed = seedValue;
    if (!header.contains("started") || !header["started"].is_number_integer())
        throw LoadError(file, "/header/started", "expected a whole number of seconds");
    r.started = header["started"].get<int64_t>();
    if (!header.contains("settings") || !header["settings"].is_object())
        throw LoadError(file, "/header/settings", "expected an object");
    r.settings = header["settings"];
    if (!header.contains("fps") || !header["fps"].is_number_integer() ||
        header["fps"].get<int64_t>() < 0 || header["fps"].get<int64_t>() > 10000)
        throw LoadError(file, "/header/fps", "expected a whole number 0..10000");
    r.fps = header["fps"].get<int>();
    // A missing key gives a null Json, which fails the array test below and gets the same message.
    // The reference keeps the temporary alive for the rest of the function.
    const Json& screen = header.contains("screen") ? header["screen"] : Json();
    if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number() ||
        !screen[1].is_number() ||
        !(screen[0].get<double>() >= 1.0 && screen[0].get<double>() <= 65536.0) ||
        !(screen[1].get<double>() >= 1.0 && screen[1].get<double>() <= 65536.0))
        throw LoadError(file, "/header/screen", "expected [width, height], each 1..65536");
    r.screen = {screen[0].get<float>(), screen[1].get<float>()};
    // Both fields are read together or not at all. A courseReload without a course is ignored, and
    // the recording keeps its defaults.
    if (header.contains("course")) {
        const Json& c = header["course"];
        const Json& at = header.contains("courseReload") ? header["courseReload"] : Json();
        if (!c.is_number() || !(c.get<double>() > 0.0 && c.get<double>() < 1e9))
            throw LoadError(file, "/header/course", "expected seconds above 0");
        if (!at.is_number_integer() || at.get<int64_t>() < 0 || at.get<int64_t>() > 1000000000)
            throw LoadError(file, "/header/courseReload", "expected a whole number 0 or more");
        r.course = c.get<double>();
        r.courseReload = at.get<int>();
    }

    // A reader of its own, limited to the body, so that a malformed entry cannot run on into the
    // checksum.
    Reader body(bytes.substr(bodyAt, bodyBytes), file);
    std::vector<std::string> names;
    auto nameAt = [&](uint64_t i) -> const std::string& {
        // A name has to be defined by a kName entry before it is used, which is the order the
        // encoder writes.
        if (i >= names.size()) body.Fail("an unknown name index " + std::to_string(i));
        return names[i];
    };
    uint64_t frames = 0;
    bool haveLength = false;
    float lastSeconds = 0.0f;
    int64_t lastMicros = 0;
    // Index of the first event that no frame has claimed yet. Comparing it with events.size()
    // tells whether events are waiting for their frame.
    uint32_t pendingFrom = 0;
    size_t sceneEvents = 0;
    int64_t lastOverride = -1, lastStick = -1;
    std::map<uint64_t, uint32_t> overrideBits;
    std::array<uint32_t, InputBindings::kControllerAxisCount> stickBits{};
    // Shared by the two short forms. A varint can carry 64 bits, so the width is checked before
    // the cast, and XOR can produce any bit pattern, so the result is checked for being finite.
    auto xored = [&](uint32_t last) {
        const uint64_t x = body.Var();
        if (x > 0xFFFFFFFFull) body.Fail("a value of more than 32 bits");
        const float f = FromBits(static_cast<uint32_t>(x) ^ last);
        if (!std::isfinite(f)) body.Fail("a number that is not finite");
        return f;
    };
    // Closes a frame and gives it the events since pendingFrom: with 7 events and pendingFrom at
    // 5, the run starts at event 5 and has 2. It starts a new run with a repeat of 1, which
    // kFramesRepeat may raise.
    auto endFrame = [&](float seconds) {
        if (!(seconds >= 0.0f) || !std::isfinite(seconds))
            body.Fail("a frame of negative or no length");
        if (++frames > kMaxFrames) body.Fail("more than " + std::to_string(kMaxFrames) + " frames");
        const auto count = static_cast<uint32_t>(r.events.size()) - pendingFrom;
        r.runs.push_back({seconds, pendingFrom, count, 1});
        pendingFrom = static_cast<uint32_t>(r.events.size());
        haveLength = true;
        lastSeconds = seconds;
    };
    auto input = [&](InputEvent e) {
        FlightRecording::Event ev;
        ev.input = std::move(e);
        r.events.push_back(std::move(ev));
    };
    // Ends at kEnd alone. A body without one runs into the reader's end check and fails as
    // truncated.
    for (bool end = false; !end;) {
        const uint8_t op = body.U8();
        using K = InputEvent::Kind;
        switch (op) {
            case kName: {
                // This limit, with the one on a name's length, bounds the memory the table can
                // take.
                if (names.size() >= FlightRecording::kMaxNames) body.Fail("too many names");
                std::string n(body.Bytes(FlightRecording::kMaxNameBytes));
                if (n.empty()) body.Fail("an empty name");
                names.push_back(std::move(n));
                break;
            }
            case kKeyDown:
            case kKeyUp: {
                const std::string& n = nameAt(body.Var());
                // The name as Input keeps it: anything else would trip its checks on replay.
                if (Input::CanonicalKeyName(n) != n) body.Fail("'" + n + "' is no key");
                input({op == kKeyDown ? K::KeyDown : K::KeyUp, n});
                break;
            }
            case kAxisOverride:
            case kAxisClear: {
                const uint64_t n = body.Var();
                InputEvent e{op == kAxisOverride ? K::AxisOverride : K::AxisClear, nameAt(n)};
                // Clearing an axis leaves lastOverride and its bits alone, just as the encoder
                // does, so a later short override entry still refers to the value before the
                // clear.
                if (op == kAxisOverride) {
                    e.a = body.Float();
                    lastOverride = static_cast<int64_t>(n);
                    overrideBits[n] = Bits(e.a);
                }
                input(std::move(e));
                break;
            }
            case kAxisOverrideAgain: {
                // lastOverride is -1 until a full override entry has been read. From then on its
                // bits are in the map, so the lookup below finds a stored value.
                if (lastOverride < 0) body.Fail("an axis override again with none before it");
                const auto n = static_cast<uint64_t>(lastOverride);
                InputEvent e{K::AxisOverride, nameAt(n)};
                e.a = xored(overrideBits[n]);
                overrideBits[n] = Bits(e.a);
                input(std::move(e));
                break;
            }
            case kControllerAgain: {
                if (lastStick < 0) body.Fail("a stick again with none before it");
                InputEvent e{K::ControllerAxis};
                e.index = static_cast<int>(lastStick);
                e.a = xored(stickBits[static_cast<size_t>(lastStick)]);
                stickBits[static_cast<size_t>(lastStick)] = Bits(e.a);
                input(std::move(e));
                break;
            }
            case kController: {
                InputEvent e{K::ControllerAxis};
                const uint64_t index = body.Var();
                // Checked before the index is narrowed to int and used on stickBits. The short
                // form relies on this, as it reuses the index without a check.
                if (index >= static_cast<uint64_t>(InputBindings::kControllerAxisCount))
                    body.Fail("an unknown controller axis");
                e.index = static_cast<int>(index);
                e.a = body.Float();
                lastStick = static_cast<int64_t>(index);
                stickBits[index] = Bits(e.a);
                input(std::move(e));
                break;
            }
            case kTouchDown:
            case kTouchMove:
            case kTouchUp:
            case kTouchCancel: {
                InputEvent e{op == kTouchDown   ? K::TouchDown
                             : op == kTouchMove ? K::TouchMove
                             : op == kTouchUp   ? K::TouchUp
                                                : K::TouchCancel};
                const uint64_t finger = body.Var();
                if (finger > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                    body.Fail("a finger number too large");
                e.index = static_cast<int>(finger);
                // A cancelled touch carries no position, so reading one here would swallow the
                // next entries.
                if (op != kTouchCancel) {
                    e.a = body.Float();
                    e.b = body.Float();
                }
                input(std::move(e));
                break;
            }
            case kPointerMove: {
                InputEvent e{K::PointerMove};
                e.a = body.Float();
                e.b = body.Float();
                input(std::move(e));
                break;
            }
            case kJoystickAdded:
            case kJoystickAxis:
            case kJoystickRemoved: {
                InputEvent e{op == kJoystickAdded  ? K::JoystickAdded
                             : op == kJoystickAxis ? K::JoystickAxis
                                                   : K::JoystickRemoved};
                const int64_t id = UnZigZag(body.Var());
                // Checked at full width, so that a large number is refused and not cut down to
                // some other joystick's number.
                if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
                    body.Fail("a joystick number out of range");
                e.index = static_cast<int>(id);
                if (op == kJoystickAdded) {
                    // The two texts are stored in place and do not enter the name table, so they
                    // do not shift the indexes of key and axis names.
                    e.name = std::string(body.Bytes(FlightRecording::kMaxNameBytes));
                    e.label = std::string(body.Bytes(FlightRecording::kMaxNameBytes));
                }
                if (op != kJoystickRemoved) {
                    // One field with two meanings: the number of axes for an added joystick, the
                    // axis index for a moved one. The same limit serves both.
                    const uint64_t n = body.Var();
                    if (n > 256) body.Fail("a joystick with more than 256 axes");
                    e.count = static_cast<int>(n);
                }
                if (op == kJoystickAxis) e.a = body.Float();
                input(std::move(e));
                break;
            }
            case kPointerButton: {
                InputEvent e{K::PointerButton};
                const uint8_t b = body.U8();
                if (b > 1) body.Fail("a pointer button that is neither up nor down");
                e.down = b == 1;
                input(std::move(e));
                break;
            }
            case kAcceleration: {
                InputEvent e{K::Acceleration};
                e.a = body.Float();
                e.b = body.Float();
                e.c = body.Float();
                input(std::move(e));
                break;
            }
            case kScreen: {
                FlightRecording::Event ev;
                ev.kind = FlightRecording::Event::Kind::Screen;
                ev.screen.x = body.Float();
                ev.screen.y = body.Float();
                // The same range as the header's screen size, so playback does not set a size
                // outside it.
                if (!(ev.screen.x >= 1.0f && ev.screen.y >= 1.0f && ev.screen.x <= 65536.0f &&
                      ev.screen.y <= 65536.0f))
                    body.Fail("a screen size outside 1..65536");
                r.events.push_back(std::move(ev));
                break;
            }
            case kSceneEvent: {
                // The count and the byte limit below together bound how much JSON a recording can
                // make this program parse.
                if (++sceneEvents > FlightRecording::kMaxSceneEvents)
                    body.Fail("too many scene events");
                FlightRecording::Event ev;
                ev.kind = FlightRecording::Event::Kind::Scene;
                const std::string_view t = body.Bytes(FlightRecording::kMaxSceneEventBytes);
                try {
                    ev.scene = Json::parse(t);
                } catch (const std::exception&) {
                    body.Fail("a scene event that is not JSON");
                }
                if (!ev.scene.is_object()) body.Fail("a scene event that is not an object");
                r.events.push_back(std::move(ev));
                break;
            }
            case kFrameSame:
                if (!haveLength) body.Fail("a frame as long as none before it");
                endFrame(lastSeconds);
                break;
            case kFrameFloat:
                endFrame(FromBits(body.U32()));
                break;
            case kFrameMicros: {
                const int64_t delta = UnZigZag(body.Var());
                // Limiting the difference first keeps the addition below from overflowing: both
                // terms are at most 1e12 in size. That many microseconds are 1e6 seconds, the
                // bound the encoder uses for this form.
                if (delta > 1'000'000'000'000LL || delta < -1'000'000'000'000LL)
                    body.Fail("a frame length out of range");
                lastMicros += delta;
                if (lastMicros < 0 || lastMicros > 1'000'000'000'000LL)
                    body.Fail("a frame length out of range");
                endFrame(MicrosToSeconds(lastMicros));
                break;
            }
            case kFramesRepeat: {
                const uint64_t n = body.Var();
                // Repeated frames have no events, so events read since the last frame would have
                // no frame to belong to.
                if (!haveLength || r.events.size() != pendingFrom)
                    body.Fail("a repeat without a frame before it");
                // Written as a subtraction because frames + n could wrap around. endFrame and this
                // test keep frames at or below kMaxFrames, so the difference does not go below
                // zero.
                if (n == 0 || n > kMaxFrames - frames)
                    body.Fail("more than " + std::to_string(kMaxFrames) + " frames");
                frames += n;
                r.runs.back().repeat += n;
                break;
            }
            case kEnd:
                // Events reach playback through a run, so any left over here would never be
                // played.
                if (r.events.size() != pendingFrom) body.Fail("events after the last frame");
                if (body.left() != 0) body.Fail("bytes after its end");
                end = true;
                break;
            default:
                body.Fail("an unknown entry " + std::to_string(op));
        }
    }
    // The header's count is optional, but when present it has to agree with the frames decoded.
    // The seconds field is not compared.
    if (header.contains("frames") && (!header["frames"].is_number_integer() ||
                                      header["frames"].get<int64_t>() != r.FrameCount()))
        throw LoadError(
            file, "/header/frames",
            "does not match the " + std::to_string(r.FrameCount()) + " frames recorded");
    return r;
}

FlightRecording ReadRecordingFile(const std::string& path) {
    return DecodeRecording(ReadRegularFile(path, FlightRecording::kMaxFileBytes), path);
}

void WriteRecordingFile(const std::string& path, const FlightRecording& recording) {
    // Encoding comes first, so a failure there leaves no temporary file behind.
    const std::string bytes = EncodeRecording(recording);
    // The temporary file lies next to the target, so the rename stays within one file system and
    // replaces the old file in a single step. The process id keeps two programs writing the same
    // path off each other's temporary file.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the test after it covers opening, writing and flushing,
        // such as when the disk is full.
        out.close();
        if (!out) {
            std::remove(tmp.c_str());
            throw std::runtime_error("cannot write '" + path + "'");
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write '" + path + "'");
    }
}

// The sink captures this, so the recorder has to stay at one address while attached. Taking the
// present canvas size as the last one means a first Screen call with that size records nothing.
FlightRecorder::FlightRecorder(Input& input, FlightRecording start)
    : input_(&input), recording_(std::move(start)), lastScreen_(Canvas::screenSize()) {
    input.SetEventSink([this](const InputEvent& e) {
        FlightRecording::Event ev;
        ev.input = e;
        Add(std::move(ev));
    });
}

FlightRecorder::~FlightRecorder() {
    Detach();
}

// Removes the sink that points at this recorder, and may be called twice, as the destructor does
// after an earlier call. The Input has to be alive until it has run.
void FlightRecorder::Detach() {
    if (input_) input_->SetEventSink(nullptr);
    input_ = nullptr;
}

void FlightRecorder::Add(FlightRecording::Event event) {
    recording_.events.push_back(std::move(event));
    // Counts the events of the frame in progress. EndFrame uses it to find where they begin and
    // then sets it back to zero.
    ++pending_;
}

void FlightRecorder::Screen(Vec2 size) {
    // An unchanged size is skipped, so this can be called each frame without adding an event that
    // would break up a run.
    if (size == lastScreen_) return;
    lastScreen_ = size;
    FlightRecording::Event ev;
    ev.kind = FlightRecording::Event::Kind::Screen;
    ev.screen = size;
    Add(std::move(ev));
}

void FlightRecorder::SceneEvent(Json event) {
    FlightRecording::Event ev;
    ev.kind = FlightRecording::Event::Kind::Scene;
    ev.scene = std::move(event);
    Add(std::move(ev));
}

// Call it once per frame, after the frame's events. A frame without events and with the same
// length lengthens the last run, even one that has events, because those belong to its first
// frame: one frame with a key press and four quiet ones make a single run with a repeat of 5.
void FlightRecorder::EndFrame(float seconds) {
    auto& runs = recording_.runs;
    if (pending_ == 0 && !runs.empty() && Bits(runs.back().seconds) == Bits(seconds)) {
        ++runs.back().repeat;
        return;
    }
    // The pending events are the last ones in the list: with 7 events of which 2 are pending, the
    // run starts at index 5.
    const auto first = static_cast<uint32_t>(recording_.events.size()) - pending_;
    runs.push_back({seconds, first, pending_, 1});
    pending_ = 0;
}

// Keeps a pointer, so the recording must outlive the player and stay unchanged while it plays.
FlightPlayer::FlightPlayer(const FlightRecording& recording) : recording_(&recording) {}

// Moves to the next recorded frame and gives its length. At the end it returns false and leaves
// seconds as it was.
bool FlightPlayer::BeginFrame(float& seconds) {
    const auto& runs = recording_->runs;
    // The step to the next run waits for the following call, so that Poll and TakeSceneEvents
    // still find the present frame's run. With a repeat of 3, inRun_ goes 1, 2, 3 and the fourth
    // call moves on.
    if (run_ < runs.size() && inRun_ >= runs[run_].repeat) {
        ++run_;
        inRun_ = 0;
    }
    if (run_ >= runs.size()) return false;
    const FlightRecording::Run& run = runs[run_];
    firstOfRun_ = inRun_ == 0;
    ++inRun_;
    ++frame_;
    // Arms Poll and TakeSceneEvents again, as each gives out its events once per frame.
    polled_ = tookScene_ = false;
    seconds = run.seconds;
    // Screen sizes are set here at once and not in Poll, so the new size already stands when the
    // frame's input is applied.
    if (firstOfRun_)
        for (uint32_t i = 0; i < run.eventCount; ++i) {
            const FlightRecording::Event& e = recording_->events[run.firstEvent + i];
            if (e.kind == FlightRecording::Event::Kind::Screen)
                Canvas::SetScreenSize(e.screen.x, e.screen.y);
        }
    return true;
}

// The time argument goes unused, because events are tied to frames and not to the clock. A second
// call in the same frame does nothing, so a key press is not applied twice, and frames after a
// run's first have nothing to apply.
void FlightPlayer::Poll(Input& input, double) {
    if (polled_ || !firstOfRun_ || run_ >= recording_->runs.size()) return;
    polled_ = true;
    const FlightRecording::Run& run = recording_->runs[run_];
    for (uint32_t i = 0; i < run.eventCount; ++i) {
        const FlightRecording::Event& e = recording_->events[run.firstEvent + i];
        if (e.kind == FlightRecording::Event::Kind::Input) input.Apply(e.input);
    }
}

// Keeps its own flag, apart from Poll's, so the two can be called in either order. It hands out
// copies and leaves the recording intact for another playing.
std::vector<Json> FlightPlayer::TakeSceneEvents() {
    std::vector<Json> out;
    if (tookScene_ || !firstOfRun_ || run_ >= recording_->runs.size()) return out;
    tookScene_ = true;
    const FlightRecording::Run& run = recording_->runs[run_];
    for (uint32_t i = 0; i < run.eventCount; ++i) {
        const FlightRecording::Event& e = recording_->events[run.firstEvent + i];
        if (e.kind == FlightRecording::Event::Kind::Scene) out.push_back(e.scene);
    }
    return out;
}

}  // namespace aloft

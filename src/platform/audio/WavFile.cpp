/*
 * Converts between RIFF/WAVE bytes and interleaved float samples. Reading loads the whole file,
 * walks its chunks up to the sample data, checks the format and turns each sample into a float.
 * Writing builds all the sample bytes in memory and sends them out after a fixed 44-byte header.
 * Both directions go through small helpers that handle one byte at a time, so the machine's byte
 * order does not matter. Reading reports bad input by throwing LoadError, writing reports failure
 * by returning false.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/FileRead.h"
#include "platform/core/LoadError.h"

namespace aloft {

namespace {

constexpr size_t kMaxWavBytes = 512 * kMiB;  // 48 minutes of 16-bit stereo at 44.1 kHz

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// WAV is little-endian whatever the machine.
uint32_t Le32(const unsigned char* p) {
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

// Stream errors stick, so the one test after close covers the open, both writes and the final
// flush.
bool WriteAll(const std::string& path, const std::string& header, const char* data, size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(data, static_cast<std::streamsize>(bytes));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

WavFile::Data WavFile::Read(const std::string& path) {
    // Does not return: code after a fail call may rely on the tested condition being false.
    auto fail = [&](const std::string& m) -> void { throw LoadError(path, "", m); };
    const std::string text = ReadRegularFile(path, kMaxWavBytes);
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        fail("not a WAV file (no RIFF/WAVE header)");

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataBytes = 0;
    size_t pos = 12;
    // At least 8 bytes remain for the id and size, so avail cannot wrap below zero. A shorter tail
    // is ignored.
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        size_t size = Le32(chunk + 4);
        size_t avail = bytes.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // 16 bytes reach to the end of the bits field, the last one read from a plain chunk.
            if (size < 16 || size > avail) fail("truncated 'fmt ' chunk");
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            bits = Le16(chunk + 22);
            // The extensible format keeps the real one in the first two bytes of its GUID.
            if (format == kFormatExtensible) {
                if (size < 40) fail("truncated extensible 'fmt ' chunk");
                format = Le16(chunk + 8 + 24);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataBytes = std::min(size, avail);  // a recorder cut short still leaves its samples
            // Chunks after the samples are not looked at, so 'fmt ' has to come first.
            break;
        }
        // A chunk of size 5 moves pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    // Also catches a 'fmt ' chunk that declares zero channels, which would make frameBytes zero
    // and the division below invalid.
    if (channels == 0) fail("no 'fmt ' chunk before the sample data");
    if (!data) fail("no 'data' chunk");
    bool pcm16 = format == kFormatPcm && bits == 16;
    bool float32 = format == kFormatFloat && bits == 32;
    if (!pcm16 && !float32)
        fail("unsupported sample format (format " + std::to_string(format) + ", " +
             std::to_string(bits) + " bits): expected 16-bit PCM or 32-bit float");
    if (rate < 1000 || rate > 384000) fail("unsupported sample rate " + std::to_string(rate));

    Data d;
    d.sampleRate = static_cast<int>(rate);
    d.channels = channels;
    const size_t frameBytes = size_t(channels) * (bits / 8);
    // Rounds down, dropping a partial last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame,
    // give 2 frames.
    const size_t frames = dataBytes / frameBytes;
    if (frames == 0) fail("the WAV file has no samples");
    d.samples.resize(frames * channels);
    for (size_t i = 0; i < d.samples.size(); ++i) {
        const unsigned char* p = data + i * (bits / 8);
        if (pcm16) {
            // The int16_t cast restores the sign: 0x8000 becomes -32768 and then -1.0. ToPcm16
            // scales by 32767 instead, so that sample written again becomes -32767.
            d.samples[i] = static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.0f;
        } else {
            uint32_t u = Le32(p);
            float f;
            std::memcpy(&f, &u, 4);
            // NaN and infinities become silence, so they cannot spread through later mixing.
            d.samples[i] = std::isfinite(f) ? f : 0.0f;
        }
    }
    return d;
}

std::vector<float> WavFile::MixToMono(const Data& data) {
    if (data.channels <= 1) return data.samples;
    const size_t c = static_cast<size_t>(data.channels);
    // Samples short of a full frame at the end are left out.
    std::vector<float> mono(data.samples.size() / c);
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0f;
        for (size_t k = 0; k < c; ++k) sum += data.samples[i * c + k];
        mono[i] = sum / static_cast<float>(c);
    }
    return mono;
}

std::string WavFile::Header(int sampleRate, int channels, int bitsPerSample, bool isFloat,
                            uint32_t dataBytes) {
    std::string h = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so 1000 data bytes give 1036.
    Put32(h, 36 + dataBytes);
    h += "WAVEfmt ";
    Put32(h, 16);
    Put16(h, isFloat ? kFormatFloat : kFormatPcm);
    Put16(h, static_cast<uint16_t>(channels));
    Put32(h, static_cast<uint32_t>(sampleRate));
    // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4, and at 44100 Hz a byte rate of 176400.
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bitsPerSample / 8);
    Put32(h, static_cast<uint32_t>(sampleRate) * blockAlign);
    Put16(h, static_cast<uint16_t>(blockAlign));
    Put16(h, static_cast<uint16_t>(bitsPerSample));
    h += "data";
    Put32(h, dataBytes);
    return h;
}

int16_t WavFile::ToPcm16(float sample) {
    // Tested first because clamp lets NaN through and lround has no defined result for it.
    if (!(sample == sample)) return 0;  // NaN
    float s = std::clamp(sample, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(s * 32767.0f));
}

bool WavFile::Write16(const std::string& path, const std::vector<float>& samples, int sampleRate,
                      int channels) {
    std::string pcm;
    pcm.reserve(samples.size() * 2);
    // The cast keeps the two's complement bits: -1 becomes 0xFFFF.
    for (float s : samples) Put16(pcm, static_cast<uint16_t>(ToPcm16(s)));
    return WriteAll(path,
                    Header(sampleRate, channels, 16, false, static_cast<uint32_t>(pcm.size())),
                    pcm.data(), pcm.size());
}

bool WavFile::WriteFloat(const std::string& path, const std::vector<float>& samples, int sampleRate,
                         int channels) {
    std::string raw;
    raw.reserve(samples.size() * 4);
    for (float s : samples) {
        uint32_t u;
        // Copies the bits unchanged, so nothing is clipped or rounded here.
        std::memcpy(&u, &s, 4);
        Put32(raw, u);
    }
    return WriteAll(path, Header(sampleRate, channels, 32, true, static_cast<uint32_t>(raw.size())),
                    raw.data(), raw.size());
}

}  // namespace aloft

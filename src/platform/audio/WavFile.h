#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aloft {

// RIFF WAVE files: reading for clips, writing for recordings and tests.
class WavFile {
public:
    struct Data {
        int sampleRate = 0;
        int channels = 0;
        std::vector<float> samples;  // interleaved, -1..1
    };

    // Reads 16-bit PCM or 32-bit float files (plain or extensible format), any channel count.
    // Throws LoadError naming the file for a missing, truncated or unsupported file.
    static Data Read(const std::string& path);
    // Averages the channels of interleaved samples.
    static std::vector<float> MixToMono(const Data& data);

    // Writes interleaved samples as 16-bit PCM (clipped to -1..1, rounded). Returns false when
    // the file cannot be written.
    static bool Write16(const std::string& path, const std::vector<float>& samples, int sampleRate,
                        int channels);
    // Writes interleaved samples as 32-bit float.
    static bool WriteFloat(const std::string& path, const std::vector<float>& samples,
                           int sampleRate, int channels);

    // The 44-byte header of a plain PCM (format 1) or float (format 3) file whose sample data
    // is `dataBytes` long.
    static std::string Header(int sampleRate, int channels, int bitsPerSample, bool isFloat,
                              uint32_t dataBytes);
    // A sample as 16-bit PCM: clipped to -1..1, then scaled by 32767 and rounded.
    static int16_t ToPcm16(float sample);
};

}  // namespace aloft

/*
 * Writes rendered voices to a 16-bit WAV file through one global recording. Start writes a header
 * with a data size of 0, Render appends samples after it, and Finish goes back to overwrite the
 * header with the real size.
 */
#include "platform/audio/AudioRecorder.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFile.h"

namespace aloft {

namespace {

struct Recording {
    Recording(const std::string& p, int rate, int ch) : path(p), mixer(rate, ch) {}
    std::string path;
    std::ofstream file;
    AudioMixer mixer;
    double due = 0.0;  // frames owed since the start, unrounded
    long long frames = 0;
    std::vector<float> mix;
    std::string pcm;
};

std::unique_ptr<Recording> gRecording;

// Two bytes per sample: one second of stereo at 44100 Hz is 176400 bytes.
uint32_t DataBytes(const Recording& r) {
    return static_cast<uint32_t>(r.frames * r.mixer.channels() * 2);
}

}  // namespace

void AudioRecorder::Start(const std::string& path, int sampleRate, int channels) {
    gRecording.reset();
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::runtime_error("audio sample rate must be 8000..192000");
    auto r = std::make_unique<Recording>(path, sampleRate, channels);
    r->file.open(path, std::ios::binary | std::ios::trunc);
    // The sizes are filled in by Finish.
    std::string header = WavFile::Header(r->mixer.sampleRate(), r->mixer.channels(), 16, false, 0);
    r->file.write(header.data(), static_cast<std::streamsize>(header.size()));
    if (!r->file) throw std::runtime_error("cannot write the audio file '" + path + "'");
    // Made global only once the file is open and its header written, so a failed Start leaves
    // nothing recording.
    gRecording = std::move(r);
}

bool AudioRecorder::recording() {
    return gRecording != nullptr;
}

long long AudioRecorder::frames() {
    return gRecording ? gRecording->frames : 0;
}

void AudioRecorder::Render(const std::vector<AudioBackend::Voice>& voices, double seconds) {
    if (!gRecording || !(seconds > 0.0)) return;
    Recording& r = *gRecording;
    // Rounding the running total keeps the file at the nearest frame to the time run, however
    // the frame times round (50 frames of 0.02f s are a hair under one second).
    r.due += seconds * r.mixer.sampleRate();
    // At 44100 Hz, frames of 3 ms add 132.3 each, so due runs 132.3, 264.6, 396.9 and the counts
    // are 132, 133, 132.
    const int count = static_cast<int>(std::llround(r.due) - r.frames);
    if (count <= 0) return;
    r.mix.clear();
    r.mixer.Render(voices, count, r.mix);
    r.pcm.clear();
    for (float s : r.mix) {
        const uint16_t v = static_cast<uint16_t>(WavFile::ToPcm16(s));
        // WAV stores the low byte first.
        r.pcm.push_back(static_cast<char>(v & 0xff));
        r.pcm.push_back(static_cast<char>(v >> 8));
    }
    r.file.write(r.pcm.data(), static_cast<std::streamsize>(r.pcm.size()));
    r.frames += count;
}

void AudioRecorder::Finish() {
    if (!gRecording) return;
    // Taken out of the global first, so recording() is false even if this throws.
    std::unique_ptr<Recording> r = std::move(gRecording);
    std::string header =
        WavFile::Header(r->mixer.sampleRate(), r->mixer.channels(), 16, false, DataBytes(*r));
    // The new header has to be as long as the one from Start, or it would run into the samples.
    r->file.seekp(0);
    r->file.write(header.data(), static_cast<std::streamsize>(header.size()));
    r->file.close();
    // Checked after close, which flushes, so both late and earlier write errors surface here.
    if (!r->file) throw std::runtime_error("cannot write the audio file '" + r->path + "'");
}

}  // namespace aloft

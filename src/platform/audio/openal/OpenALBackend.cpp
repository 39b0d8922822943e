/*
 * Mirrors the submitted list of voices onto OpenAL sources. Each Submit first updates a device
 * source for every listed voice, making it and uploading its clip when needed, then deletes the
 * sources whose ids were not listed and the buffers no source uses. Sources are kept by voice id
 * and buffers by clip address between calls, so an unchanged voice plays on without a restart.
 * Create must have made the context current before any of this runs, and returns a silent backend
 * when it cannot.
 */
#include "platform/audio/openal/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/audio/AudioClip.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"

namespace aloft {

struct OpenALBackend::Impl {
    // What the device source was last given, compared with the next voice to find what changed.
    struct Source {
        ALuint name = 0;
        const AudioClip* clip = nullptr;
        uint32_t restarts = 0;
        // True once the device was started from the voice's startFrame; false makes Play start it
        // again from there.
        bool synced = false;
    };
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;  // held so the address is not reused meanwhile
        ALuint name = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unordered_map<uint64_t, Source> sources;
    std::map<const AudioClip*, Buffer> buffers;
    // Set at the first logged error, so a fault repeated every frame does not flood the log.
    bool warned = false;

    // Reading the error also clears it, so this happens even after the warning was given.
    void Check(const char* what) {
        ALenum e = alGetError();
        if (e == AL_NO_ERROR || warned) return;
        Log::Warning(Str() << "OpenAL error 0x" << std::hex << e << " in " << what);
        warned = true;
    }

    // Uploads a clip once and shares the buffer between its voices. The samples are passed on as a
    // single channel, and alBufferData copies them, so pcm can go afterwards.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) return it->second.name;
        std::vector<int16_t> pcm(clip->samples.size());
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = WavFile::ToPcm16(clip->samples[i]);
        Buffer b{clip, 0};
        alGenBuffers(1, &b.name);
        alBufferData(b.name, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2),
                     clip->sampleRate);
        Check("uploading a clip");
        buffers[clip.get()] = b;
        return b.name;
    }

    void Play(const Voice& v) {
        // A new id gets an entry with name 0, which marks a source still to be made.
        Source& s = sources[v.id];
        if (s.name == 0) {
            alGenSources(1, &s.name);
            alSourcei(s.name, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(s.name, AL_ROLLOFF_FACTOR, 0.0f);
            Check("making a source");
        }
        if (!v.clip || v.clip->samples.empty()) {
            alSourceStop(s.name);
            alSourcei(s.name, AL_BUFFER, 0);
            // With no clip remembered, the next real clip counts as a change and clears synced.
            s.clip = nullptr;
            return;
        }
        if (s.clip != v.clip.get()) {
            // OpenAL refuses a new buffer on a playing or paused source, so it is stopped first.
            alSourceStop(s.name);
            alSourcei(s.name, AL_BUFFER, static_cast<ALint>(BufferFor(v.clip)));
            s.clip = v.clip.get();
            s.synced = false;
        }
        if (s.restarts != v.restarts) s.synced = false;
        s.restarts = v.restarts;

        alSourcei(s.name, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        alSourcef(s.name, AL_GAIN, v.gain);
        // OpenAL's pitch must stay above 0; a voice at 0 or below is held by run further down
        // instead.
        alSourcef(s.name, AL_PITCH, std::max(v.pitch, 0.001f));
        // Listener frame x right, z forward; OpenAL's is right-handed with -z forward.
        const float b = v.spatialBlend;
        // With direction (1, 0, 0), a blend of 1 gives (1, 0, 0), 0.5 gives (0.5, 0, -0.5) and 0
        // gives (0, 0, -1), straight ahead.
        float p[3] = {v.direction.x * b, v.direction.y * b, -(1.0f - b) - v.direction.z * b};
        // A sound directly behind at blend 0.5 cancels to zero length, which has no direction, so
        // it is put ahead.
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] < 1e-8f) p[2] = -1.0f;
        alSourcefv(s.name, AL_POSITION, p);

        ALint state = AL_INITIAL;
        alGetSourcei(s.name, AL_SOURCE_STATE, &state);
        const bool run = v.playing && v.pitch > 0.0f;
        if (!v.playing) {
            if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(s.name);
            // The next time the voice plays, it starts from its startFrame again.
            s.synced = false;
        } else if (!s.synced) {
            // Held at a pitch <= 0: synced once it moves, from the position it is held at.
            alSourceStop(s.name);
            if (run) {
                // An offset set on a stopped source takes effect at the next alSourcePlay, hence
                // this order.
                alSourcei(s.name, AL_SAMPLE_OFFSET, static_cast<ALint>(v.startFrame));
                alSourcePlay(s.name);
                s.synced = true;
            }
        } else if (run && state == AL_PAUSED) {
            // Resumes where the device paused, without setting the offset.
            alSourcePlay(s.name);
        } else if (!run && state == AL_PLAYING) {
            alSourcePause(s.name);
        }
        // AL_STOPPED while still playing here: a clip that does not loop ended a moment early
        // on the device; left alone, since playing it again would start it over.
        Check("updating a source");
    }

    // Sources go before buffers because OpenAL will not delete a buffer still attached to a
    // source. A clip that Play just replaced loses its buffer here unless another source uses it.
    void DropUnused(const std::vector<Voice>& voices) {
        std::unordered_set<uint64_t> live;
        for (const Voice& v : voices) live.insert(v.id);
        for (auto it = sources.begin(); it != sources.end();) {
            if (live.count(it->first)) {
                ++it;
                continue;
            }
            alSourceStop(it->second.name);
            alDeleteSources(1, &it->second.name);
            it = sources.erase(it);
        }
        std::unordered_set<const AudioClip*> used;
        for (const auto& [id, s] : sources) used.insert(s.clip);
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (used.count(it->first)) {
                ++it;
                continue;
            }
            alDeleteBuffers(1, &it->second.name);
            // Also lets go of the held clip, whose address may be reused from now on.
            it = buffers.erase(it);
        }
        Check("releasing sources");
    }

    // Sources, buffers, context and device are released in order of dependence. Create may drop an
    // Impl with a null device or context; its maps are then empty.
    ~Impl() {
        for (auto& [id, s] : sources) {
            alSourceStop(s.name);
            alDeleteSources(1, &s.name);
        }
        for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.name);
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
};

namespace {

// The sound library and the ALSA library under it write every driver they try and fail to
// standard error (nine lines when there is no sound card), before the one line of ours that
// says what it means. Their lines are hidden while the device is opened, unless the user asked
// for the library's log (ALSOFT_LOGLEVEL) to find out why sound fails.
class QuietStderr {
public:
    QuietStderr() {
        if (std::getenv("ALSOFT_LOGLEVEL")) return;
        // Text already buffered still belongs on the real standard error, so it is flushed before
        // the switch. The switch affects the whole process, other threads included.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) Restore();
        if (null >= 0) close(null);
    }
    ~QuietStderr() { Restore(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    // Puts standard error back, flushing first so that text buffered meanwhile stays hidden.
    // Setting saved_ to -1 makes a second call do nothing, as when the constructor has already
    // undone a failed switch.
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenALBackend::Create() {
    auto impl = std::make_unique<Impl>();
    {
        // Ends with this block, so standard error is back before anything below is logged.
        QuietStderr quiet;
        impl->device = alcOpenDevice(nullptr);
    }
    if (!impl->device) {
        Log::Info(
            "no sound device (no sound server?): sound is off; ALSOFT_DRIVERS=null gives a silent "
            "device");
        return std::make_unique<NullAudioBackend>();
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        Log::Info("the sound device has no usable context: sound is off");
        // Leaving here destroys impl, which closes the device.
        return std::make_unique<NullAudioBackend>();
    }
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    alListenerf(AL_GAIN, 1.0f);
    // Clears errors left by the setup, so the first Check does not blame its own step for them.
    alGetError();
    return std::unique_ptr<AudioBackend>(new OpenALBackend(std::move(impl)));
}

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenALBackend::~OpenALBackend() = default;

void OpenALBackend::Submit(const Listener&, const std::vector<Voice>& voices, double) {
    // Voices with the same id would share one source, the later one overriding the earlier.
    for (const Voice& v : voices) impl_->Play(v);
    impl_->DropUnused(voices);
}

int OpenALBackend::sourceCount() const {
    return static_cast<int>(impl_->sources.size());
}

int OpenALBackend::bufferCount() const {
    return static_cast<int>(impl_->buffers.size());
}

// Asks the device, so a clip that has ended is not counted even while its source is kept.
int OpenALBackend::playingCount() const {
    int n = 0;
    for (const auto& [id, s] : impl_->sources) {
        ALint state = AL_INITIAL;
        alGetSourcei(s.name, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++n;
    }
    return n;
}

}  // namespace aloft

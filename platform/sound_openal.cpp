// The sound service over OpenAL Soft. A buffer's samples live in one AL
// buffer shared by all its copies; every copy is an AL source of its own.
// Every AL buffer is stereo and every source plays its channels straight to
// the output's, so that a sound is heard at the level it was recorded at; and
// the listener's gain follows the application's activation, so that sounds
// are heard only while the application is active.
#include "platform/sound.h"
#include "platform/sound_loopback.h"
#include "platform/sound_quiet.h"
#include "platform/window/activation.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

struct SoundDevice {
    ALCdevice* device;
    ALCcontext* context;
};

namespace {
struct SharedSamples;
}

struct SoundBuffer {
    SharedSamples* samples;
    ALuint source;
    bool attached; // the source has the AL buffer; it gets it when first played
    bool positionPending;
    std::uint32_t pendingPosition;
};

namespace {

// What a buffer and its duplicates share. The bytes stay in memory so that a
// lock can hand them out; unlocking copies them into the AL buffer.
struct SharedSamples {
    ALuint alBuffer = 0;
    ALenum alFormat = 0; // always a stereo format
    ALsizei rate = 0;
    std::uint32_t channels = 0;
    std::uint32_t blockAlign = 0;
    std::vector<std::uint8_t> bytes; // in the buffer's own format, mono ones too
    int users = 0;
};

constexpr std::uint32_t largestBuffer = 0x0FFFFFFF;

struct LoopbackState {
    bool wanted = false;
    int sampleRate = 0;
    ALCdevice* openDevice = nullptr;
    LPALCLOOPBACKOPENDEVICESOFT openDeviceFunction = nullptr;
    LPALCRENDERSAMPLESSOFT renderFunction = nullptr;
};
LoopbackState loopback;

// The library reports trouble on standard error, from its own threads too:
// while it looks for an output (no card, no sound server; it also quiets the
// ALSA library's own complaints then) and when the sound server goes away
// under a running program, which simply goes on silently. Its log is
// switched off before anything can start such a thread, unless whoever
// started the program asked for it; standard error itself is never touched,
// so that the program's own lines get through.
[[maybe_unused]] const bool libraryLogOff = setenv("ALSOFT_LOGLEVEL", "0", 0) == 0;

const char* deviceProblem = "";

// The device whose listener follows the application's activation. The device
// is opened off the window's thread, which announces activation: both ends
// meet under the lock.
std::mutex followingLock;
SoundDevice* followingDevice = nullptr;

bool formatPlayable(const PcmFormat& format) {
    const bool knownLayout = (format.channels == 1 || format.channels == 2) &&
                             (format.bitsPerSample == 8 || format.bitsPerSample == 16);
    return format.formatTag == pcmFormatTag && knownLayout &&
           format.blockAlign == format.channels * format.bitsPerSample / 8 &&
           format.averageBytesPerSecond == format.samplesPerSecond * format.blockAlign &&
           format.samplesPerSecond >= 100 && format.samplesPerSecond <= 200000;
}

ALenum stereoFormatOf(const PcmFormat& format) {
    return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// OpenAL pans a mono source at the listener, which leaves it about 4.5 dB
// quieter on each channel; a mono sound is meant to be heard at its recorded
// level on both. So mono samples go to OpenAL as stereo, each on both channels.
std::vector<std::uint8_t> bothChannels(const std::uint8_t* mono, std::uint32_t frames,
                                       std::uint32_t sampleBytes) {
    std::vector<std::uint8_t> stereo(2 * static_cast<std::size_t>(frames) * sampleBytes);
    std::uint8_t* out = stereo.data();
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const std::uint8_t* sample = mono + static_cast<std::size_t>(frame) * sampleBytes;
        std::memcpy(out, sample, sampleBytes);
        std::memcpy(out + sampleBytes, sample, sampleBytes);
        out += 2 * sampleBytes;
    }
    return stereo;
}

// OpenAL takes whole frames only: a trailing part frame is not played.
bool upload(SharedSamples* samples) {
    const std::uint32_t frames =
        static_cast<std::uint32_t>(samples->bytes.size()) / samples->blockAlign;
    std::vector<std::uint8_t> stereo;
    const std::uint8_t* data = samples->bytes.data();
    std::uint32_t size = frames * samples->blockAlign;
    if (samples->channels == 1) {
        // A sound that finds no memory is one the device cannot take.
        try {
            stereo = bothChannels(data, frames, samples->blockAlign);
        } catch (const std::bad_alloc&) {
            return false;
        }
        data = stereo.data();
        size *= 2;
    }
    alGetError();
    alBufferData(samples->alBuffer, samples->alFormat, data, static_cast<ALsizei>(size),
                 samples->rate);
    return alGetError() == AL_NO_ERROR;
}

ALint sourceState(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

ALCdevice* openOutput() {
    if (!loopback.wanted) {
        quietSoundLibraries();
        return alcOpenDevice(nullptr);
    }
    return loopback.openDeviceFunction(nullptr);
}

ALCcontext* createContext(ALCdevice* device) {
    if (!loopback.wanted) {
        return alcCreateContext(device, nullptr);
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 loopback.sampleRate,
                                 0};
    return alcCreateContext(device, attributes);
}

SoundBuffer* newVoice(SharedSamples* samples) {
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return nullptr;
    }
    // Left to the left output and right to the right one, at full level,
    // whatever the output's layout; without the extension stereo keeps the
    // library's own placement. The enum is asked for by name, as not every
    // OpenAL's headers carry it.
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) {
        alSourcei(source, alGetEnumValue("AL_DIRECT_CHANNELS_SOFT"), AL_TRUE);
        alGetError();
    }
    ++samples->users;
    return new SoundBuffer{samples, source, false, false, 0};
}

// Frames of the buffer's own format: the AL buffer of a mono one has twice
// its bytes.
ALint frameOffset(const SoundBuffer* buffer, std::uint32_t byteOffset) {
    return static_cast<ALint>(byteOffset / buffer->samples->blockAlign);
}

// Inactive, the listener hears nothing; the voices go on playing unheard.
// The state is read anew under the lock, so that the last announcement wins
// whichever thread gets here first.
void followActivation(bool) {
    std::lock_guard<std::mutex> hold(followingLock);
    if (followingDevice) {
        alListenerf(AL_GAIN, applicationActive() ? 1.0f : 0.0f);
    }
}

} // namespace

SoundResult openSoundDevice(SoundDevice** device) {
    *device = nullptr;
    ALCdevice* output = openOutput();
    if (!output) {
        deviceProblem = "the sound library found no output: no sound server answered and no "
                        "sound card could be opened";
        return SoundResult::failed;
    }
    ALCcontext* context = createContext(output);
    if (!context || !alcMakeContextCurrent(context)) {
        deviceProblem = "the sound output opened but took no mixing context";
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(output);
        return SoundResult::failed;
    }
    if (loopback.wanted) {
        loopback.openDevice = output;
    }
    *device = new SoundDevice{output, context};
    return SoundResult::ok;
}

// OpenAL shares the output on its own; the level is only checked. From here
// on the device is heard only while the application is active.
SoundResult setSoundCooperativeLevel(SoundDevice* device, WindowHandle window, unsigned level) {
    if (!device || !window || level != soundLevelPriority) {
        deviceProblem = "the sound device could not be tied to the window";
        return SoundResult::failed;
    }
    {
        std::lock_guard<std::mutex> hold(followingLock);
        followingDevice = device;
    }
    listenToActivation(followActivation);
    followActivation(applicationActive());
    return SoundResult::ok;
}

const char* soundDeviceProblem() {
    return deviceProblem;
}

void closeSoundDevice(SoundDevice* device) {
    if (!device) {
        return;
    }
    std::unique_lock<std::mutex> hold(followingLock);
    if (followingDevice == device) {
        followingDevice = nullptr;
        hold.unlock();
        listenToActivation(nullptr);
    } else {
        hold.unlock();
    }
    if (alcGetCurrentContext() == device->context) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(device->context);
    alcCloseDevice(device->device);
    if (loopback.openDevice == device->device) {
        loopback.openDevice = nullptr;
    }
    delete device;
}

SoundResult createStaticSoundBuffer(SoundDevice* device, const SoundBufferDescription& description,
                                    SoundBuffer** buffer) {
    *buffer = nullptr;
    const PcmFormat* format = description.format;
    if (!device || !format || description.flags != soundBufferStatic ||
        description.bufferBytes < 1 || description.bufferBytes > largestBuffer ||
        !formatPlayable(*format)) {
        return SoundResult::failed;
    }
    SharedSamples* samples = new SharedSamples;
    samples->alFormat = stereoFormatOf(*format);
    samples->rate = static_cast<ALsizei>(format->samplesPerSecond);
    samples->channels = format->channels;
    samples->blockAlign = format->blockAlign;
    // Silence: 8-bit samples are unsigned around 128, 16-bit ones signed.
    try {
        samples->bytes.assign(description.bufferBytes, format->bitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        delete samples;
        return SoundResult::failed;
    }
    alGetError();
    alGenBuffers(1, &samples->alBuffer);
    const bool made = alGetError() == AL_NO_ERROR && upload(samples);
    *buffer = made ? newVoice(samples) : nullptr;
    if (!*buffer) {
        if (made) {
            alDeleteBuffers(1, &samples->alBuffer);
        }
        delete samples;
        return SoundResult::failed;
    }
    return SoundResult::ok;
}

SoundResult duplicateSoundBuffer(SoundDevice* device, SoundBuffer* original,
                                 SoundBuffer** duplicate) {
    *duplicate = device && original ? newVoice(original->samples) : nullptr;
    return *duplicate ? SoundResult::ok : SoundResult::failed;
}

// The library says how many voices it has only as a hint: one is made and
// given back.
bool soundVoiceLeft(SoundDevice* device) {
    if (!device) {
        return false;
    }
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    alDeleteSources(1, &source);
    return true;
}

void releaseSoundBuffer(SoundBuffer* buffer) {
    if (!buffer) {
        return;
    }
    alDeleteSources(1, &buffer->source);
    SharedSamples* samples = buffer->samples;
    if (--samples->users == 0) {
        alDeleteBuffers(1, &samples->alBuffer);
        delete samples;
    }
    delete buffer;
}

SoundResult lockSoundBuffer(SoundBuffer* buffer, std::uint32_t offset, std::uint32_t bytes,
                            void** region1, std::uint32_t* length1, void** region2,
                            std::uint32_t* length2) {
    std::vector<std::uint8_t>& memory = buffer->samples->bytes;
    const auto size = static_cast<std::uint32_t>(memory.size());
    if (offset >= size || bytes < 1 || bytes > size) {
        return SoundResult::failed;
    }
    const std::uint32_t first = bytes < size - offset ? bytes : size - offset;
    *region1 = memory.data() + offset;
    *length1 = first;
    *region2 = first < bytes ? memory.data() : nullptr;
    *length2 = bytes - first;
    return SoundResult::ok;
}

SoundResult unlockSoundBuffer(SoundBuffer* buffer, void*, std::uint32_t, void*, std::uint32_t) {
    // A buffer that a voice has already played stays in use by OpenAL and
    // cannot take new samples: that unlock fails.
    return upload(buffer->samples) ? SoundResult::ok : SoundResult::failed;
}

SoundResult restoreSoundBuffer(SoundBuffer*) {
    // OpenAL never takes a buffer's memory away.
    return SoundResult::ok;
}

SoundResult playSoundBufferOnce(SoundBuffer* buffer) {
    if (sourceState(buffer->source) == AL_PLAYING) {
        return SoundResult::ok;
    }
    alGetError();
    if (!buffer->attached) {
        alSourcei(buffer->source, AL_BUFFER, static_cast<ALint>(buffer->samples->alBuffer));
        alSourcei(buffer->source, AL_LOOPING, AL_FALSE);
        buffer->attached = true;
    }
    if (buffer->positionPending) {
        alSourcei(buffer->source, AL_SAMPLE_OFFSET, frameOffset(buffer, buffer->pendingPosition));
        buffer->positionPending = false;
    }
    alSourcePlay(buffer->source);
    return alGetError() == AL_NO_ERROR ? SoundResult::ok : SoundResult::failed;
}

SoundResult stopSoundBuffer(SoundBuffer* buffer) {
    // Pausing keeps the position, so that playing again goes on from there.
    if (sourceState(buffer->source) == AL_PLAYING) {
        alSourcePause(buffer->source);
    }
    return SoundResult::ok;
}

SoundResult setSoundBufferPosition(SoundBuffer* buffer, std::uint32_t byteOffset) {
    if (byteOffset >= buffer->samples->bytes.size()) {
        return SoundResult::failed;
    }
    const ALint state = sourceState(buffer->source);
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alGetError();
        alSourcei(buffer->source, AL_SAMPLE_OFFSET, frameOffset(buffer, byteOffset));
        return alGetError() == AL_NO_ERROR ? SoundResult::ok : SoundResult::failed;
    }
    // A voice that has not started, or has played to its end, takes the
    // position when it next plays.
    buffer->positionPending = true;
    buffer->pendingPosition = byteOffset;
    return SoundResult::ok;
}

SoundResult soundBufferStatus(SoundBuffer* buffer, std::uint32_t* status) {
    *status = sourceState(buffer->source) == AL_PLAYING ? soundStatusPlaying : 0;
    return SoundResult::ok;
}

bool useLoopbackSound(int sampleRate) {
    // The loopback mix plays through no output, so OpenAL Soft is told to
    // probe none (unless the caller chose some): probing one can hang the
    // run. JACK's client library waits on a registry lock in /dev/shm that a
    // client killed while holding it leaves held for every later process.
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return false;
    }
    loopback.openDeviceFunction = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    loopback.renderFunction = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!loopback.openDeviceFunction || !loopback.renderFunction) {
        return false;
    }
    loopback.wanted = true;
    loopback.sampleRate = sampleRate;
    return true;
}

void renderLoopbackSound(short* interleavedStereo, int frames) {
    if (frames < 1) {
        return;
    }
    if (!loopback.openDevice) {
        std::memset(interleavedStereo, 0, sizeof(short) * 2 * static_cast<std::size_t>(frames));
        return;
    }
    loopback.renderFunction(loopback.openDevice, interleavedStereo, frames);
}

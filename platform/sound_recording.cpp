/*
 * Stands in for a sound output without playing anything: calls are written down as lines of text,
 * and a script decides which of them fail. Both live in one global recording, together with the
 * buffers alive at the moment. Buffers hold real memory, so that what was written under a lock can
 * be read back by the buffer's number. Nothing here takes a lock, so calls must not overlap
 * between threads.
 */
#include "platform/sound_recording.h"

#include "platform/sound.h"

#include <map>
#include <memory>

struct SoundDevice {
    int unused;
};

struct SoundBuffer {
    int id;
    std::shared_ptr<std::vector<std::uint8_t>> samples; // shared with every duplicate
    bool playing;
};

namespace {

struct Recording {
    std::vector<std::string> calls;
    SoundScript script;
    WindowHandle window = nullptr;
    // Advances only when a buffer is really made: a refused one leaves its number to the next.
    int nextId = 1;
    // Originals and duplicates alike, by id; its size is what the script's voice limit is held
    // against.
    std::map<int, SoundBuffer*> live;
    void (*listener)(const std::string&) = nullptr;
};
Recording recording;

// The line is stored before the listener runs, so a listener that reads the calls finds it there
// already.
void record(const std::string& line) {
    recording.calls.push_back(line);
    if (recording.listener) {
        recording.listener(line);
    }
}

std::string name(const SoundBuffer* buffer) {
    return "#" + std::to_string(buffer->id);
}

// Fields joined by commas: tag 1, stereo, 16 bits at 44100 gives "1,2,44100,176400,4,16".
std::string formatText(const PcmFormat& format) {
    return std::to_string(format.formatTag) + "," + std::to_string(format.channels) + "," +
           std::to_string(format.samplesPerSecond) + "," +
           std::to_string(format.averageBytesPerSecond) + "," + std::to_string(format.blockAlign) +
           "," + std::to_string(format.bitsPerSample);
}

SoundBuffer* newBuffer(std::shared_ptr<std::vector<std::uint8_t>> samples) {
    if (static_cast<int>(recording.live.size()) >= recording.script.voiceLimit) {
        return nullptr;
    }
    SoundBuffer* buffer = new SoundBuffer{recording.nextId++, std::move(samples), false};
    recording.live[buffer->id] = buffer;
    return buffer;
}

SoundBuffer* findBuffer(int id) {
    auto found = recording.live.find(id);
    return found == recording.live.end() ? nullptr : found->second;
}

} // namespace

const std::vector<std::string>& soundCalls() {
    return recording.calls;
}

std::vector<std::string> soundCallsStartingWith(const std::string& prefix) {
    std::vector<std::string> matching;
    for (const std::string& line : recording.calls) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            matching.push_back(line);
        }
    }
    return matching;
}

// Gives the script in use, so a change holds from the next call on; a reset puts it back to its
// defaults in place.
SoundScript& soundScript() {
    return recording.script;
}

void listenToSoundCalls(void (*listener)(const std::string& line)) {
    recording.listener = listener;
}

// Buffers still alive are deleted, so pointers to them must not be used afterwards. The script and
// the listener go too, and numbering starts again at 1.
void resetSoundRecording() {
    for (auto& entry : recording.live) {
        delete entry.second;
    }
    recording = Recording();
}

WindowHandle cooperativeWindow() {
    return recording.window;
}

int liveSoundBuffers() {
    return static_cast<int>(recording.live.size());
}

// A playing buffer never ends by itself; this plays the part of its end. An id that is not alive
// is ignored.
void endSoundBufferPlay(int id) {
    if (SoundBuffer* buffer = findBuffer(id)) {
        buffer->playing = false;
    }
}

std::vector<std::uint8_t> soundBufferSamples(int id) {
    SoundBuffer* buffer = findBuffer(id);
    return buffer ? *buffer->samples : std::vector<std::uint8_t>();
}

SoundResult openSoundDevice(SoundDevice** device) {
    record("open");
    *device = recording.script.openFails ? nullptr : new SoundDevice{0};
    return *device ? SoundResult::ok : SoundResult::failed;
}

SoundResult setSoundCooperativeLevel(SoundDevice*, WindowHandle window, unsigned level) {
    record("cooperative " + std::to_string(level));
    // Kept even when the script then refuses the level.
    recording.window = window;
    return recording.script.cooperativeLevelFails ? SoundResult::failed : SoundResult::ok;
}

const char* soundDeviceProblem() {
    return recording.script.openFails ? "the script gives no sound device"
                                      : "the script refuses the cooperative level";
}

void closeSoundDevice(SoundDevice* device) {
    record("close");
    delete device;
}

SoundResult createStaticSoundBuffer(SoundDevice*, const SoundBufferDescription& description,
                                    SoundBuffer** buffer) {
    // Written before the outcome is known: a failed create shows #1, and so does the next attempt.
    record("create #" + std::to_string(recording.nextId) + " bytes=" +
           std::to_string(description.bufferBytes) + " format=" + formatText(*description.format) +
           " flags=" + std::to_string(description.flags));
    *buffer = nullptr;
    if (recording.script.createFails) {
        return SoundResult::failed;
    }
    *buffer = newBuffer(std::make_shared<std::vector<std::uint8_t>>(description.bufferBytes));
    return *buffer ? SoundResult::ok : SoundResult::failed;
}

SoundResult duplicateSoundBuffer(SoundDevice*, SoundBuffer* original, SoundBuffer** duplicate) {
    *duplicate = newBuffer(original->samples);
    // Written after the attempt, as the line names the new buffer, or "none" at the voice limit.
    record("duplicate " + name(original) + " -> " +
           (*duplicate ? name(*duplicate) : std::string("none")));
    return *duplicate ? SoundResult::ok : SoundResult::failed;
}

bool soundVoiceLeft(SoundDevice* device) {
    return device && static_cast<int>(recording.live.size()) < recording.script.voiceLimit;
}

void releaseSoundBuffer(SoundBuffer* buffer) {
    record("release " + name(buffer));
    // The id is read from the buffer, so this comes before the delete.
    recording.live.erase(buffer->id);
    delete buffer;
}

SoundResult lockSoundBuffer(SoundBuffer* buffer, std::uint32_t offset, std::uint32_t bytes,
                            void** region1, std::uint32_t* length1, void** region2,
                            std::uint32_t* length2) {
    record("lock " + name(buffer) + " " + std::to_string(offset) + " " + std::to_string(bytes));
    SoundScript& script = recording.script;
    // Counts down before the range is looked at: with 2, two locks report a lost buffer and the
    // third goes on.
    if (script.lostLocks > 0) {
        --script.lostLocks;
        return SoundResult::bufferLost;
    }
    std::vector<std::uint8_t>& memory = *buffer->samples;
    // Added in 64 bits, as offset 0xFFFFFFFF plus 1 byte would wrap to 0 in 32 and pass. A range
    // past the end fails instead of wrapping to the start.
    if (script.lockFails || offset + static_cast<std::uint64_t>(bytes) > memory.size()) {
        return SoundResult::failed;
    }
    std::uint32_t first = bytes;
    // The two regions lie side by side: 100 bytes at offset 8, split at 40, give 40 bytes at 8 and
    // 60 at 48.
    if (script.splitLockAt != 0 && script.splitLockAt < bytes) {
        first = script.splitLockAt;
    }
    *region1 = memory.data() + offset;
    *length1 = first;
    *region2 = first < bytes ? memory.data() + offset + first : nullptr;
    *length2 = bytes - first;
    return SoundResult::ok;
}

// The lock handed out the samples themselves, so there is nothing to copy back.
SoundResult unlockSoundBuffer(SoundBuffer* buffer, void*, std::uint32_t length1, void*,
                              std::uint32_t length2) {
    record("unlock " + name(buffer) + " " + std::to_string(length1) + " " +
           std::to_string(length2));
    return SoundResult::ok;
}

SoundResult restoreSoundBuffer(SoundBuffer* buffer) {
    record("restore " + name(buffer));
    return SoundResult::ok;
}

SoundResult playSoundBufferOnce(SoundBuffer* buffer) {
    record("play " + name(buffer));
    buffer->playing = true;
    return SoundResult::ok;
}

SoundResult stopSoundBuffer(SoundBuffer* buffer) {
    record("stop " + name(buffer));
    buffer->playing = false;
    return SoundResult::ok;
}

SoundResult setSoundBufferPosition(SoundBuffer* buffer, std::uint32_t byteOffset) {
    record("position " + name(buffer) + " " + std::to_string(byteOffset));
    return SoundResult::ok;
}

SoundResult soundBufferStatus(SoundBuffer* buffer, std::uint32_t* status) {
    record("status " + name(buffer));
    *status = buffer->playing ? soundStatusPlaying : 0;
    // The status is filled in even when the script makes the call fail.
    return recording.script.statusFails ? SoundResult::failed : SoundResult::ok;
}

// The sound service over DirectSound, which it mirrors call for call: static
// buffers, duplicates on the same samples, lock, unlock, restore and status.
// Every buffer also takes volume control, so that the device can be silenced
// while the application is inactive: not every DirectSound mutes a window's
// buffers when it loses the focus by itself.
#include "platform/sound.h"
#include "platform/window/activation.h"
#include "platform/window/window_win32.h"

#include <windows.h>

#include <dsound.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

struct SoundDevice {
    IDirectSound8* directSound;
    std::vector<SoundBuffer*> buffers; // every live one, duplicates too
};

struct SoundBuffer {
    SoundDevice* device;
    IDirectSoundBuffer* buffer;
};

namespace {

// The device whose buffers follow the application's activation. The device
// is opened and loaded off the window's thread, which announces activation:
// the device, the list of its buffers and the volume are kept under the lock.
char deviceProblem[96] = "";

std::mutex followingLock;
SoundDevice* followingDevice = nullptr;
bool heard = true;

SoundResult resultOf(HRESULT result) {
    if (result == DSERR_BUFFERLOST) {
        return SoundResult::bufferLost;
    }
    return SUCCEEDED(result) ? SoundResult::ok : SoundResult::failed;
}

void applyVolume(SoundBuffer* buffer) {
    buffer->buffer->SetVolume(heard ? DSBVOLUME_MAX : DSBVOLUME_MIN);
}

// The state is read anew under the lock, so that the last announcement wins
// whichever thread gets here first.
void followActivation(bool) {
    std::lock_guard<std::mutex> hold(followingLock);
    heard = applicationActive();
    if (followingDevice) {
        for (SoundBuffer* buffer : followingDevice->buffers) {
            applyVolume(buffer);
        }
    }
}

SoundBuffer* adopt(SoundDevice* device, IDirectSoundBuffer* native) {
    SoundBuffer* buffer = new SoundBuffer{device, native};
    std::lock_guard<std::mutex> hold(followingLock);
    device->buffers.push_back(buffer);
    if (followingDevice == device) {
        applyVolume(buffer);
    }
    return buffer;
}

} // namespace

SoundResult openSoundDevice(SoundDevice** device) {
    *device = nullptr;
    IDirectSound8* directSound = nullptr;
    HRESULT result = DirectSoundCreate8(nullptr, &directSound, nullptr);
    if (FAILED(result) || !directSound) {
        std::snprintf(deviceProblem, sizeof deviceProblem,
                      "DirectSound opened no output device (error 0x%08lX)",
                      static_cast<unsigned long>(result));
        return SoundResult::failed;
    }
    *device = new SoundDevice{directSound, {}};
    return SoundResult::ok;
}

SoundResult setSoundCooperativeLevel(SoundDevice* device, WindowHandle window, unsigned level) {
    HWND native = hwndOf(window);
    HRESULT result = device->directSound->SetCooperativeLevel(native, DWORD(level));
    if (FAILED(result)) {
        std::snprintf(deviceProblem, sizeof deviceProblem,
                      "DirectSound did not tie the device to the window (error 0x%08lX)",
                      static_cast<unsigned long>(result));
        return resultOf(result);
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
    std::unique_lock<std::mutex> hold(followingLock);
    if (followingDevice == device) {
        followingDevice = nullptr;
        hold.unlock();
        listenToActivation(nullptr);
    } else {
        hold.unlock();
    }
    device->directSound->Release();
    delete device;
}

SoundResult createStaticSoundBuffer(SoundDevice* device, const SoundBufferDescription& description,
                                    SoundBuffer** buffer) {
    *buffer = nullptr;
    WAVEFORMATEX format{};
    format.wFormatTag = description.format->formatTag;
    format.nChannels = description.format->channels;
    format.nSamplesPerSec = description.format->samplesPerSecond;
    format.nAvgBytesPerSec = description.format->averageBytesPerSecond;
    format.nBlockAlign = description.format->blockAlign;
    format.wBitsPerSample = description.format->bitsPerSample;
    DSBUFFERDESC native{};
    native.dwSize = sizeof native;
    native.dwFlags = description.flags | DSBCAPS_CTRLVOLUME;
    native.dwBufferBytes = description.bufferBytes;
    native.lpwfxFormat = &format;
    IDirectSoundBuffer* created = nullptr;
    HRESULT result = device->directSound->CreateSoundBuffer(&native, &created, nullptr);
    if (FAILED(result) || !created) {
        return SoundResult::failed;
    }
    *buffer = adopt(device, created);
    return SoundResult::ok;
}

SoundResult duplicateSoundBuffer(SoundDevice* device, SoundBuffer* original,
                                 SoundBuffer** duplicate) {
    *duplicate = nullptr;
    IDirectSoundBuffer* made = nullptr;
    HRESULT result = device->directSound->DuplicateSoundBuffer(original->buffer, &made);
    if (FAILED(result) || !made) {
        return SoundResult::failed;
    }
    *duplicate = adopt(device, made);
    return SoundResult::ok;
}

void releaseSoundBuffer(SoundBuffer* buffer) {
    {
        std::lock_guard<std::mutex> hold(followingLock);
        std::vector<SoundBuffer*>& buffers = buffer->device->buffers;
        buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
    }
    buffer->buffer->Release();
    delete buffer;
}

// DirectSound mixes buffers it cannot give hardware voices in software,
// without a limit of its own: a device always has one more.
bool soundVoiceLeft(SoundDevice* device) {
    return device != nullptr;
}

SoundResult lockSoundBuffer(SoundBuffer* buffer, std::uint32_t offset, std::uint32_t bytes,
                            void** region1, std::uint32_t* length1, void** region2,
                            std::uint32_t* length2) {
    DWORD first = 0, second = 0;
    HRESULT result = buffer->buffer->Lock(offset, bytes, region1, &first, region2, &second, 0);
    *length1 = first;
    *length2 = second;
    return resultOf(result);
}

SoundResult unlockSoundBuffer(SoundBuffer* buffer, void* region1, std::uint32_t length1,
                              void* region2, std::uint32_t length2) {
    return resultOf(buffer->buffer->Unlock(region1, length1, region2, length2));
}

SoundResult restoreSoundBuffer(SoundBuffer* buffer) {
    return resultOf(buffer->buffer->Restore());
}

SoundResult playSoundBufferOnce(SoundBuffer* buffer) {
    return resultOf(buffer->buffer->Play(0, 0, 0));
}

SoundResult stopSoundBuffer(SoundBuffer* buffer) {
    return resultOf(buffer->buffer->Stop());
}

SoundResult setSoundBufferPosition(SoundBuffer* buffer, std::uint32_t byteOffset) {
    return resultOf(buffer->buffer->SetCurrentPosition(byteOffset));
}

SoundResult soundBufferStatus(SoundBuffer* buffer, std::uint32_t* status) {
    DWORD native = 0;
    HRESULT result = buffer->buffer->GetStatus(&native);
    *status = (native & DSBSTATUS_PLAYING) ? soundStatusPlaying : 0;
    return resultOf(result);
}

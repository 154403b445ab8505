/*
 * Replaces the program's global operator new and delete to count the allocations made between a
 * start and a stop call. Each form of new here reports to noteAllocation, which walks the call
 * stack and leaves out what happens beneath a graphics or sound service. The first few counted
 * stacks are kept as raw addresses and turned into names only when the report is asked for. The
 * state is plain globals without a lock, so the numbers hold for a stretch in which one thread
 * allocates.
 */
#include "tests/app/allocation_counter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The operations of platform/graphics/graphics.h and platform/sound.h.
const char* const serviceOperations[] = {"createGraphicsSystem",
                                         "createDevice",
                                         "getBackBuffer",
                                         "testCooperativeLevel",
                                         "resetDevice",
                                         "setStageState",
                                         "setSamplerState",
                                         "setRenderState",
                                         "setTransform",
                                         "setMaterial",
                                         "createVertexBuffer",
                                         "lockVertexBuffer",
                                         "unlockVertexBuffer",
                                         "createTextureFromFile",
                                         "setStreamSource",
                                         "setTexture",
                                         "drawTriangleStrip",
                                         "beginScene",
                                         "endScene",
                                         "present",
                                         "releaseTexture",
                                         "releaseVertexBuffer",
                                         "releaseSurface",
                                         "releaseDevice",
                                         "releaseGraphicsSystem",
                                         "openSoundDevice",
                                         "setSoundCooperativeLevel",
                                         "closeSoundDevice",
                                         "createStaticSoundBuffer",
                                         "duplicateSoundBuffer",
                                         "releaseSoundBuffer",
                                         "lockSoundBuffer",
                                         "unlockSoundBuffer",
                                         "restoreSoundBuffer",
                                         "playSoundBufferOnce",
                                         "stopSoundBuffer",
                                         "setSoundBufferPosition",
                                         "soundBufferStatus"};

constexpr int stackDepth = 32;
// The frames of noteAllocation and operator new itself use up part of these ten.
constexpr int serviceDepth = 10; // a service call is never deeper below operator new
constexpr int keptStacks = 4;
// The power of two lets a mask with cacheSize - 1 stand in for a remainder.
constexpr int cacheSize = 4096; // return addresses already looked up; a power of two

bool counting = false;
// Keeps noteAllocation from entering itself when the stack walk or the symbol lookup allocates.
bool inside = false; // an allocation of the counter itself
// Goes on past keptStacks; only the stacks stop being kept.
int counted = 0;
void* stacks[keptStacks][stackDepth];
int stackSizes[keptStacks];

// A free function's mangled name starts "_Z<length><name>".
bool isServiceOperation(const char* symbol) {
    if (symbol == nullptr || std::strncmp(symbol, "_Z", 2) != 0) {
        return false;
    }
    char* end = nullptr;
    // For "_Z12createDevice..." this reads 12 and leaves end at the name. Comparing lengths too
    // keeps a longer name that merely begins with an operation's name from matching. A nested name
    // such as "_ZN..." gives 0, which fits no entry.
    const long length = std::strtol(symbol + 2, &end, 10);
    for (const char* name : serviceOperations) {
        if (long(std::strlen(name)) == length && std::strncmp(end, name, length) == 0) {
            return true;
        }
    }
    return false;
}

// A null address marks a free slot.
struct CachedAddress {
    void* address;
    bool service;
};
CachedAddress cache[cacheSize];

// dladdr searches the symbol table; the same few return addresses come back
// every frame, so each is looked up once.
bool insideServiceOperation(void* address) {
    // Address 0x401234 gives 0x10048D after the shift and slot 0x48D, or 1165, after the mask.
    // 0x401235 starts at the same slot and moves on to 1166 if that is taken.
    std::size_t slot = (reinterpret_cast<std::uintptr_t>(address) >> 2) & (cacheSize - 1);
    for (int probe = 0; probe < cacheSize; ++probe, slot = (slot + 1) & (cacheSize - 1)) {
        if (cache[slot].address == address) {
            return cache[slot].service;
        }
        // Entries are never removed, so the first free slot proves that the address is not stored
        // further on.
        if (cache[slot].address == nullptr) {
            Dl_info info{};
            // dladdr knows only symbols in the dynamic table. A function not exported there has no
            // name of its own to match, so the program has to export its symbols for the services
            // to be recognised.
            const bool service = dladdr(address, &info) != 0 && isServiceOperation(info.dli_sname);
            cache[slot] = {address, service};
            return service;
        }
    }
    // With the cache full the answer is the same but is looked up every time.
    Dl_info info{};
    return dladdr(address, &info) != 0 && isServiceOperation(info.dli_sname);
}

void noteAllocation() {
    if (!counting || inside) {
        return;
    }
    inside = true;
    void* stack[serviceDepth];
    // A short walk settles whether the allocation counts; the deeper one below is made only for
    // stacks that are kept.
    const int depth = backtrace(stack, serviceDepth);
    bool service = false;
    for (int i = 0; i < depth && !service; ++i) {
        service = insideServiceOperation(stack[i]);
    }
    if (!service) {
        // The old count serves as the index: the first allocation fills slot 0, and the fifth
        // raises the count to 5 without storing a stack.
        if (counted < keptStacks) {
            stackSizes[counted] = backtrace(stacks[counted], stackDepth);
        }
        ++counted;
    }
    inside = false;
}

// The request is noted before malloc runs, so a failed one counts as well.
void* allocate(std::size_t size) {
    noteAllocation();
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// Does not go through allocate, because that throws; here a failure has to come back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation();
    return std::malloc(size == 0 ? 1 : size);
}
// Every block from the forms of new above comes from malloc, so each form of delete must end in
// free. Frees are not counted.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

void startCountingAllocations() {
    // The first backtrace loads the unwinder, which allocates: not in the count.
    void* warm[1];
    backtrace(warm, 1);
    counted = 0;
    // Switched on last, after the warm-up and the reset. The address cache is kept from earlier
    // runs, as its answers still hold.
    counting = true;
}

// The count and the stacks stay readable until the next start.
void stopCountingAllocations() {
    counting = false;
}

int countedAllocations() {
    return counted;
}

// Call it after stopCountingAllocations: the strings built here use operator new and would
// otherwise add to the count being reported.
std::string countedAllocationStacks() {
    std::string text;
    for (int s = 0; s < counted && s < keptStacks; ++s) {
        text += "allocation " + std::to_string(s + 1) + ":\n";
        for (int i = 0; i < stackSizes[s]; ++i) {
            Dl_info info{};
            const char* name = "?";
            char* readable = nullptr;
            if (dladdr(stacks[s][i], &info) != 0 && info.dli_sname != nullptr) {
                int status = 0;
                // Returns a block from malloc, or null for a name that is not mangled, such as
                // main; the raw name is then used.
                readable = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                name = readable ? readable : info.dli_sname;
            }
            text += std::string("  ") + name + "\n";
            // Comes after name was copied into text, since name may point into this block. Freeing
            // null does nothing.
            std::free(readable);
        }
    }
    return text;
}

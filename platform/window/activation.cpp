#include "platform/window/activation.h"

#include <atomic>

// Announced on the window's thread; a sound device opened off it listens
// from its own.
namespace {
std::atomic<bool> active{false};
std::atomic<ActivationListener> listener{nullptr};
} // namespace

bool applicationActive() {
    return active.load();
}

void announceActivation(bool nowActive) {
    active.store(nowActive);
    if (ActivationListener current = listener.load()) {
        current(nowActive);
    }
}

void listenToActivation(ActivationListener newListener) {
    listener.store(newListener);
}

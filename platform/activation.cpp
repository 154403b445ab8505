/*
 * Stores the announced activation before calling the one listener, so applicationActive already
 * gives the new value inside it.
 */
#include "platform/activation.h"

namespace {
bool active = false;
ActivationListener listener = nullptr;
} // namespace

bool applicationActive() {
    return active;
}

void announceActivation(bool nowActive) {
    active = nowActive;
    if (listener) {
        listener(nowActive);
    }
}

void listenToActivation(ActivationListener newListener) {
    listener = newListener;
}

// Whether this application is the active one, as the window service learns it
// from the window system. The window backends announce every activation
// message as they hand it to the window procedure; the services whose output
// follows it (the sound: heard only while the application is active) listen
// here, so that neither needs to know the other.
#pragma once

// Inactive until the first activation is announced, like the shell's own flag.
bool applicationActive();

// By the window backends, as they dispatch an activation message.
void announceActivation(bool active);

// One listener, called with the new state on every announcement; null: none.
using ActivationListener = void (*)(bool active);
void listenToActivation(ActivationListener listener);

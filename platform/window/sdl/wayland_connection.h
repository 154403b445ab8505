// What the SDL window backend needs from Wayland itself: a bounded round trip
// to the compositor, and word that the connection is gone. SDL 2.26 turns a
// broken Wayland connection into a quit message, as if the user had asked to
// close, and a compositor that shuts down asks its windows to close before it
// goes. Every call does nothing on other video drivers.
#pragma once

struct SDL_Window;
struct wl_display;

// A compositor answers a round trip at once on an idle machine, and has been
// seen to take over a second on a busy one (llvmpipe compositing beside other
// work); one that has not answered within this bound is taken for one that
// will not: stopped, or stuck.
constexpr int waylandAnswerMilliseconds = 5000;

// wl_display_roundtrip, giving up after waylandAnswerMilliseconds: whether
// the compositor answered.
bool waylandRoundtripAnswered(wl_display* display);

// Whether the window's Wayland connection is gone: it failed already, or it
// fails now on a round trip. Asked when a close request comes, which on
// Wayland may be the compositor going away.
bool waylandConnectionLost(SDL_Window* window);

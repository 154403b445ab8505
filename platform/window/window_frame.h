// A plain model of a window frame, shared by every window backend: how far the
// caption, the borders and a menu bar reach beyond the client area. The window
// system draws the real frame; this model only turns client sizes into outer
// sizes and back, the same way for the program and for its tests.
#pragma once

#include "platform/window/window.h"

#include <cstdint>

// Style bits the model looks at beyond those the shell names.
enum : std::uint32_t {
    styleCaption = 0x00C00000, // a border and a dialog frame together
    styleBorder = 0x00800000,
    styleSizingFrame = 0x00040000,
};

// Fixed frame measures in pixels.
constexpr int captionHeight = 23;
constexpr int menuBarHeight = 20;
constexpr int sizingFrameWidth = 8; // per side
constexpr int dialogFrameWidth = 3; // per side
constexpr int borderWidth = 1;      // per side

struct FrameInsets {
    int left, top, right, bottom;
};

// What a window of that style adds around its client area.
FrameInsets frameInsets(std::uint32_t style, bool hasMenu, std::uint32_t exStyle);

// The style a window really gets when created with that style: a top-level
// window that is not a popup always has a caption.
std::uint32_t createdStyle(std::uint32_t style);

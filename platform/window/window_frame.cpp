/*
 * Derives frame thickness from style bits, the widest matching border winning, with caption and
 * menu bar heights added to the top only.
 */
#include "platform/window/window_frame.h"

FrameInsets frameInsets(std::uint32_t style, bool hasMenu, std::uint32_t exStyle) {
    int side = 0;
    if (style & styleSizingFrame) {
        side = sizingFrameWidth;
    } else if ((style & styleDialogFrame) || (exStyle & exStyleDialogModalFrame)) {
        side = dialogFrameWidth;
    } else if (style & styleBorder) {
        side = borderWidth;
    }
    int top = side;
    // Both bits must be set: styleBorder alone gives 1 pixel and no caption.
    if ((style & styleCaption) == styleCaption) {
        top += captionHeight;
    }
    if (hasMenu) {
        top += menuBarHeight;
    }
    return {side, top, side, side};
}

std::uint32_t createdStyle(std::uint32_t style) {
    return (style & stylePopup) ? style : (style | styleCaption);
}

// adjustWindowRect on the fixed frame model (window_frame.h), for the
// backends whose window system draws frames of its own measures.
#include "platform/window/window_frame.h"

void adjustWindowRect(WindowRect* rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle) {
    const FrameInsets insets = frameInsets(style, hasMenu, exStyle);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
}

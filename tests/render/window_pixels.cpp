/*
 * Copies a window's contents into RGBA bytes by asking SDL for its X11 handles, waiting for the X
 * server, and fetching one image whose pixels are split by their channel masks.
 */
#include "tests/render/window_pixels.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A channel's 8-bit value from a pixel and the channel's mask.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    // With mask 0xF800 the loop ends at shift 11 and mask 0x1F, so a 5-bit 16 becomes 16 * 255 /
    // 31 = 131; a zero mask yields 0 and divides by 1.
    return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
}

} // namespace

bool readWindowPixels(SDL_Window* window, int width, int height, std::vector<unsigned char>* rgba) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills in info, so it is set first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // The connection the GL driver sent the frame on: a read on it follows.
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    rgba->resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out =
                &(*rgba)[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
            out[3] = 255;
        }
    }
    // Frees the pixel data along with the image structure.
    XDestroyImage(image);
    return true;
}

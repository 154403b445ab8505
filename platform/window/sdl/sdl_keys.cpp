/*
 * Maps named keys through a switch, then letters, digits and function keys by their offset within
 * a contiguous SDL range.
 */
#include "platform/window/sdl/sdl_keys.h"
#include "platform/window/window.h"

#include <SDL2/SDL_keycode.h>

unsigned virtualKeyOf(int sdlKeycode) {
    switch (sdlKeycode) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_SPACE:
        return 32;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    case SDLK_DELETE:
        return 46;
    default:
        break;
    }
    // SDL's letter codes are lower-case characters: SDLK_c lies 2 past SDLK_a and gives 'C', 67.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
        return 'A' + static_cast<unsigned>(sdlKeycode - SDLK_a);
    }
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
        return '0' + static_cast<unsigned>(sdlKeycode - SDLK_0);
    }
    // F1 to F12 are consecutive in SDL, so F5 gives 112 + 4 = 116.
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) {
        return 112 + static_cast<unsigned>(sdlKeycode - SDLK_F1);
    }
    return keyUnmapped;
}

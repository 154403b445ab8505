/*
 * Requests the context through SDL's global attributes, trying the core profile first and the
 * compatibility profile once.
 */
#include "platform/window/sdl/sdl_gl_context.h"

// Some drivers give 3.3 only as a compatibility context.
SDL_GLContext createGLContext(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // The version attributes set above persist, so the second try still asks for 3.3.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        context = SDL_GL_CreateContext(window);
    }
    return context;
}

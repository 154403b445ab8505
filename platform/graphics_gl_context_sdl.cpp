// The desktop's GL context: a 3.3 core context made by SDL on the SDL window
// of the window service's SDL backend, which whoever links this also links.
#include "platform/graphics_gl_device.h"
#include "platform/window_sdl.h"

GraphicsSystem* createGraphicsSystem() {
    bool startVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (startVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    return new GraphicsSystem{startVideo};
}

void releaseGraphicsSystem(GraphicsSystem* system) {
    if (system->startedVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    delete system;
}

bool createContext(GraphicsDevice* device) {
    SDL_Window* window = sdlWindowOf(device->handle);
    if (!window) {
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // Some drivers give 3.3 only as a compatibility context.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        context = SDL_GL_CreateContext(window);
    }
    if (context && epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    device->window = window;
    device->context = context;
    return context != nullptr;
}

void makeContextCurrent(GraphicsDevice* device) {
    SDL_GL_MakeCurrent(device->window, device->context);
}

void deleteContext(GraphicsDevice* device) {
    SDL_GL_DeleteContext(device->context);
}

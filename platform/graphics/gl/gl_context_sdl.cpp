// The desktop's GL context: a 3.3 core context made by SDL on the SDL window
// of the window service's SDL backend, which whoever links this also links.
#include "platform/graphics/gl/gl_device.h"
#include "platform/window/sdl/sdl_gl_context.h"
#include "platform/window/sdl/window_sdl.h"

#include <string>

namespace {

std::string problem;

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "unknown";
}

} // namespace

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
    // The one the window showed its first picture with, when it is still there.
    SDL_GLContext context = takeGLContext(device->handle);
    if (!context) {
        context = createGLContext(window);
    }
    if (!context) {
        problem = std::string("no OpenGL context could be made on the window: ") + SDL_GetError();
    } else if (epoxy_gl_version() < 33) {
        problem = "the display's OpenGL is " + glText(GL_VERSION) + " (" + glText(GL_RENDERER) +
                  "); the program needs OpenGL 3.3";
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    device->window = window;
    device->context = context;
    return context != nullptr;
}

const char* contextProblem() {
    return problem.c_str();
}

void makeContextCurrent(GraphicsDevice* device) {
    SDL_GL_MakeCurrent(device->window, device->context);
}

void deleteContext(GraphicsDevice* device) {
    SDL_GL_DeleteContext(device->context);
}

// A desktop context stays until it is deleted.
bool contextCanBeLost() {
    return false;
}

DeviceState contextState(GraphicsDevice*) {
    return DeviceState::usable;
}

void contextRemade(GraphicsDevice*) {}

// Windows' GL context: a 3.3 core context made through WGL on the window of
// the window service's Win32 backend, and the entry points beyond OpenGL 1.1,
// which the context's driver gives through wglGetProcAddress.
#include "platform/graphics/gl/gl_device.h"
#include "platform/window_win32.h"

#include <GL/wglext.h>

#include <string>

#define VERLET_DEFINE_GL_ENTRY_POINT(type, name) type name = nullptr;
VERLET_GL_ENTRY_POINTS(VERLET_DEFINE_GL_ENTRY_POINT)
#undef VERLET_DEFINE_GL_ENTRY_POINT

namespace {

std::string problem;

using AnyFunction = void (*)(); // the type any function pointer may pass through

// Some drivers answer a missing function with a small number instead of null.
AnyFunction entryPoint(const char* name) {
    PROC address = wglGetProcAddress(name);
    const auto value = reinterpret_cast<std::intptr_t>(address);
    return value >= -1 && value <= 3 ? nullptr : reinterpret_cast<AnyFunction>(address);
}

bool choosePixelFormat(HDC deviceContext) {
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 24;
    wanted.cAlphaBits = 8;
    wanted.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(deviceContext, &wanted);
    return format != 0 && SetPixelFormat(deviceContext, format, &wanted);
}

// wglCreateContextAttribsARB comes from a context of the old kind, which is
// needed only for that.
HGLRC createCoreContext(HDC deviceContext) {
    HGLRC legacy = wglCreateContext(deviceContext);
    if (!legacy || !wglMakeCurrent(deviceContext, legacy)) {
        if (legacy) {
            wglDeleteContext(legacy);
        }
        return nullptr;
    }
    auto createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
        entryPoint("wglCreateContextAttribsARB"));
    const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                              3,
                              WGL_CONTEXT_MINOR_VERSION_ARB,
                              3,
                              WGL_CONTEXT_PROFILE_MASK_ARB,
                              WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                              0};
    HGLRC core =
        createContextAttribs ? createContextAttribs(deviceContext, nullptr, attributes) : nullptr;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (core && !wglMakeCurrent(deviceContext, core)) {
        wglDeleteContext(core);
        core = nullptr;
    }
    return core;
}

} // namespace

bool loadGlEntryPoints() {
    bool complete = true;
#define VERLET_LOAD_GL_ENTRY_POINT(type, name)                                                     \
    name = reinterpret_cast<type>(entryPoint(#name));                                              \
    complete = complete && name != nullptr;
    VERLET_GL_ENTRY_POINTS(VERLET_LOAD_GL_ENTRY_POINT)
#undef VERLET_LOAD_GL_ENTRY_POINT
    return complete;
}

// Windows has no video system to start.
GraphicsSystem* createGraphicsSystem() {
    return new GraphicsSystem{false};
}

void releaseGraphicsSystem(GraphicsSystem* system) {
    delete system;
}

bool createContext(GraphicsDevice* device) {
    HWND window = hwndOf(device->handle);
    HDC deviceContext = window ? GetDC(window) : nullptr;
    if (!deviceContext) {
        problem = "the window has no device context to draw on";
        return false;
    }
    HGLRC context = nullptr;
    if (!choosePixelFormat(deviceContext)) {
        problem = "the window offers no OpenGL pixel format";
    } else if (!(context = createCoreContext(deviceContext))) {
        problem = "no OpenGL 3.3 core context could be made on the window";
    } else if (!loadGlEntryPoints()) {
        problem = "the OpenGL driver lacks functions of OpenGL 3.3";
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        context = nullptr;
    }
    if (!context) {
        ReleaseDC(window, deviceContext);
        return false;
    }
    device->window = deviceContext;
    device->context = context;
    return true;
}

const char* contextProblem() {
    return problem.c_str();
}

void makeContextCurrent(GraphicsDevice* device) {
    wglMakeCurrent(device->window, device->context);
}

void deleteContext(GraphicsDevice* device) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(device->context);
    ReleaseDC(WindowFromDC(device->window), device->window);
}

// A context made without the robustness extension is never reported lost.
bool contextCanBeLost() {
    return false;
}

DeviceState contextState(GraphicsDevice*) {
    return DeviceState::usable;
}

void contextRemade(GraphicsDevice*) {}

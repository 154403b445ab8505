// Private to the OpenGL graphics backend: the records behind the service's
// handles and the helpers its files share.
#pragma once

#include "platform/graphics.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

struct GraphicsSystem {
    bool startedVideo; // SDL video was started here and is stopped on release
};

struct ShaderProgram {
    GLuint program;
    GLint transform;
    GLint textured;
    GLint litColour;
    GLint stageStates; // int[6], in StageState order
};

// Everything the state setters change; a reset puts the defaults back.
struct FixedState {
    unsigned stage[6];
    unsigned sampler[5];
    unsigned render[6];
    Matrix transforms[3];
    Material material;
};

struct GraphicsDevice {
    WindowHandle handle;
    SDL_Window* window;
    SDL_GLContext context;
    // The back buffer: an offscreen framebuffer that nothing clears, so what
    // a frame leaves stays under the next one.
    GLuint framebuffer;
    GLuint colourBuffer;
    int width;
    int height;
    ShaderProgram shader;
    GLuint vertexArray;
    GLuint sampler;
    FixedState state;
    VertexBuffer* stream;
    unsigned stride;
    Texture* texture;
    bool inScene;
    PresentInterval interval;
    // Set when the driver gives no retrace wait: present then waits out the
    // refresh period itself.
    bool selfPaced;
    std::uint64_t refreshPeriodTicks; // of the performance counter
    std::uint64_t nextPresentTicks;
};

struct GraphicsSurface {
    GraphicsDevice* device;
};

struct VertexBuffer {
    GraphicsDevice* device;
    GLuint name;
    std::vector<unsigned char> contents; // written while locked, uploaded on unlock
};

struct Texture {
    GraphicsDevice* device;
    GLuint name;
};

// The device whose context is current, or null; resources of any other device
// are freed without GL calls.
extern GraphicsDevice* liveDevice;

void setDefaultState(FixedState* state);

bool createShaderProgram(ShaderProgram* shader);
void deleteShaderProgram(ShaderProgram* shader);
// Loads the fixed state into the program and the GL pipeline before a draw.
void applyStateForDraw(GraphicsDevice* device);

bool createBackBuffer(GraphicsDevice* device, int width, int height);
void deleteBackBuffer(GraphicsDevice* device);
// Turns the retrace wait on or off as pacing and the parameters ask.
void choosePacing(GraphicsDevice* device, PresentInterval interval);
bool presentBackBuffer(GraphicsDevice* device);

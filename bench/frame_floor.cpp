// The least the hardware must do for the frame: the background and every
// sprite as quads of one vertex buffer, drawn by one call from one texture
// atlas, with one state set once. Only the vertices change per frame.
#include "bench/frame_setup.h"
#include "bench/frame_variants.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int atlasSide = 1024;

// Where each picture sits in the atlas, in texels.
struct AtlasPlace {
    int x, y, width, height;
};

struct FloorFrame {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint program = 0, vertexArray = 0, buffer = 0, texture = 0;
    int width = 0, height = 0;
    AtlasPlace places[5] = {}; // 0 the background, 1 to 4 the sprite slots
    float backgroundRows = 0;  // texels of the background shown, top down
    std::vector<SpriteQuad> quads;
    std::vector<float> vertices; // x, y, u, v per vertex, 6 vertices a quad
};
FloorFrame floorFrame;

const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texel;
out vec2 uv;
void main() { uv = texel; gl_Position = vec4(position, 0.0, 1.0); }
)";
const char* const fragmentSource = R"(#version 330 core
uniform sampler2D atlas;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(atlas, uv); }
)";

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

bool createProgram() {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) {
        return false;
    }
    floorFrame.program = glCreateProgram();
    glAttachShader(floorFrame.program, vertex);
    glAttachShader(floorFrame.program, fragment);
    glLinkProgram(floorFrame.program);
    GLint ok = GL_FALSE;
    glGetProgramiv(floorFrame.program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
}

// The background at the top-left corner, the sprites in a row below it.
bool buildAtlas(std::string* error) {
    std::vector<unsigned char> atlas(std::size_t(atlasSide) * atlasSide * 4, 0);
    int nextX = 0, nextY = 0, rowHeight = 0;
    for (int slot = 0; slot <= 4; ++slot) {
        std::string file;
        BenchPicture picture;
        bool named = slot == 0 ? backgroundFile(&file) : spriteFile(slot, &file);
        if (!named || !loadBenchPicture(file, &picture)) {
            *error = "cannot load " + file;
            return false;
        }
        if (nextX + picture.width > atlasSide) {
            nextX = 0;
            nextY += rowHeight;
            rowHeight = 0;
        }
        if (nextY + picture.height > atlasSide) {
            *error = "the pictures do not fit the atlas";
            return false;
        }
        floorFrame.places[slot] = {nextX, nextY, picture.width, picture.height};
        for (int row = 0; row < picture.height; ++row) {
            std::memcpy(&atlas[(std::size_t(nextY + row) * atlasSide + nextX) * 4],
                        &picture.rgba[std::size_t(row) * picture.width * 4],
                        std::size_t(picture.width) * 4);
        }
        nextX += picture.width;
        rowHeight = picture.height > rowHeight ? picture.height : rowHeight;
    }
    glGenTextures(1, &floorFrame.texture);
    glBindTexture(GL_TEXTURE_2D, floorFrame.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSide, atlasSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // The filtering ours uses for sprites: linear within and between levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void addVertex(float x, float y, float u, float v) {
    std::vector<float>& out = floorFrame.vertices;
    out.push_back(2.0f * x / floorFrame.width - 1.0f);
    out.push_back(2.0f * y / floorFrame.height - 1.0f);
    out.push_back(u / atlasSide);
    out.push_back(v / atlasSide);
}

// Corners in world units, counter-clockwise from the bottom left, with the
// texels they show (v down from the picture's top).
void addQuad(const float (&x)[4], const float (&y)[4], const AtlasPlace& place, float rows) {
    const float u0 = float(place.x), u1 = float(place.x + place.width);
    const float v0 = float(place.y), v1 = float(place.y) + rows;
    const float u[4] = {u0, u1, u1, u0};
    const float v[4] = {v1, v1, v0, v0};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        addVertex(x[i], y[i], u[i], v[i]);
    }
}

void fillVertices() {
    floorFrame.vertices.clear();
    const float w = float(floorFrame.width), h = float(floorFrame.height);
    addQuad({0, w, w, 0}, {0, 0, h, h}, floorFrame.places[0], floorFrame.backgroundRows);
    for (const SpriteQuad& quad : floorFrame.quads) {
        const AtlasPlace& place = floorFrame.places[quad.slot];
        const float hw = place.width * 0.5f * quad.scaleX, hh = place.height * 0.5f * quad.scaleY;
        const float c = std::cos(quad.angle), s = std::sin(quad.angle);
        const float cornerX[4] = {-hw, hw, hw, -hw}, cornerY[4] = {-hh, -hh, hh, hh};
        float x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            x[i] = quad.x + c * cornerX[i] - s * cornerY[i];
            y[i] = quad.y + s * cornerX[i] + c * cornerY[i];
        }
        addQuad(x, y, place, float(place.height));
    }
}

} // namespace

bool openFloorFrame(int width, int height, std::string* error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    floorFrame.window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (floorFrame.window != nullptr) {
        floorFrame.context = SDL_GL_CreateContext(floorFrame.window);
    }
    if (floorFrame.context == nullptr) {
        *error = SDL_GetError();
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    floorFrame.width = width;
    floorFrame.height = height;
    if (!createProgram()) {
        *error = "the shaders do not build";
        return false;
    }
    if (!buildAtlas(error)) {
        return false;
    }
    // The same texels of the background as ours: the padded width across,
    // height/width of the padded height down.
    int padded = 1;
    while (padded < floorFrame.places[0].width) {
        padded *= 2;
    }
    const float rows = float(double(padded) * height / width);
    floorFrame.backgroundRows =
        rows < floorFrame.places[0].height ? rows : float(floorFrame.places[0].height);

    floorFrame.quads = worldSprites();
    fillVertices();
    glGenVertexArrays(1, &floorFrame.vertexArray);
    glBindVertexArray(floorFrame.vertexArray);
    glGenBuffers(1, &floorFrame.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, floorFrame.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floorFrame.vertices.size() * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glUseProgram(floorFrame.program);
    glUniform1i(glGetUniformLocation(floorFrame.program, "atlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, floorFrame.texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);
    return true;
}

void drawFloorFrame() {
    // The vertices are made again every frame, as a renderer of moving
    // sprites must; the reserved storage is reused.
    fillVertices();
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(floorFrame.vertices.size() * sizeof(float)),
                    floorFrame.vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(floorFrame.vertices.size() / 4));
    SDL_GL_SwapWindow(floorFrame.window);
    glFinish();
}

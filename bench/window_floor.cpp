// The same-picture floor: the least a program must do to show the demo's
// picture in a window. It shares no code with the program: it decodes the
// default PNGs with stb_image, reads the bodies of every step from a
// verlet-trace CSV, and each frame draws one window-filling textured quad and
// one alpha-blended quad per body straight into the window (consecutive
// bodies of one picture in one call), then sleeps to the next 60 Hz deadline.
//   window-floor --size WxH --world WxH [--trace FILE] [--frames N] [--persistent]
//                [--no-mipmaps]
// --world is the demo's configured size, which the picture is stretched from;
// --frames ends it after N frames (else at the window's close); --persistent
// draws into an offscreen buffer copied to the window each frame, as a program
// must where earlier frames show through; --no-mipmaps samples the sprites
// without mip chains (the least work for a first frame, where the chains cost
// the driver more than the drawing). Run it in the assets folder.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

struct Options {
    int width = 1024, height = 768;      // the window's client area
    int worldWidth = 0, worldHeight = 0; // 0: the client size
    std::string trace;
    long frames = 0;
    bool persistent = false;
    bool mipmaps = true;
};

struct Picture {
    GLuint texture = 0;
    int width = 0, height = 0;
};

// One drawn body of one step.
struct Body {
    int kind;
    float x, y, angle, scaleX, scaleY;
};

const char* const pictureFiles[5] = {"background.png", "ball.png", "woodcircle.png", "spring.png",
                                     "stick.png"};

const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texel;
uniform vec2 scale;
out vec2 uv;
void main() { uv = texel; gl_Position = vec4(position * scale - 1.0, 0.0, 1.0); }
)";
const char* const fragmentSource = R"(#version 330 core
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(picture, uv); }
)";

bool parseSize(const char* text, int* width, int* height) {
    return text && std::sscanf(text, "%dx%d", width, height) == 2 && *width > 0 && *height > 0;
}

bool parseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--persistent" || arg == "--no-mipmaps") {
            (arg == "--persistent" ? options->persistent : options->mipmaps) =
                arg == "--persistent";
            continue;
        }
        if (!value) {
            return false;
        }
        ++i;
        if (arg == "--size" && parseSize(value, &options->width, &options->height)) {
        } else if (arg == "--world" &&
                   parseSize(value, &options->worldWidth, &options->worldHeight)) {
        } else if (arg == "--trace") {
            options->trace = value;
        } else if (arg == "--frames") {
            options->frames = std::atol(value);
        } else {
            return false;
        }
    }
    if (options->worldWidth == 0) {
        options->worldWidth = options->width;
        options->worldHeight = options->height;
    }
    return true;
}

// Steps in order, each the bodies that draw something, in list order.
std::vector<std::vector<Body>> readTrace(const std::string& file) {
    std::vector<std::vector<Body>> steps;
    std::FILE* in = file.empty() ? nullptr : std::fopen(file.c_str(), "r");
    if (!in) {
        return steps;
    }
    char line[512];
    while (std::fgets(line, sizeof line, in)) {
        int step = 0, entry = 0;
        Body body{};
        float z, prevX, prevY, prevZ, radius;
        if (std::sscanf(line, "%d,%d,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &step, &entry, &body.kind,
                        &body.x, &body.y, &z, &prevX, &prevY, &prevZ, &radius, &body.angle,
                        &body.scaleX, &body.scaleY) != 13 ||
            step < 0 || body.kind < 1 || body.kind > 4) {
            continue;
        }
        if (std::size_t(step) >= steps.size()) {
            steps.resize(std::size_t(step) + 1);
        }
        steps[std::size_t(step)].push_back(body);
    }
    std::fclose(in);
    return steps;
}

bool loadPicture(const char* file, bool mipmapped, Picture* picture) {
    int channels = 0;
    unsigned char* rgba = stbi_load(file, &picture->width, &picture->height, &channels, 4);
    if (!rgba) {
        std::fprintf(stderr, "window-floor: cannot read %s\n", file);
        return false;
    }
    glGenTextures(1, &picture->texture);
    glBindTexture(GL_TEXTURE_2D, picture->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    stbi_image_free(rgba);
    // Sprites drawn smaller than their picture need the mip chain to stay
    // smooth; the background is only ever stretched.
    if (mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

GLuint createProgram(const Options& options) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) {
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        return 0;
    }
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "scale"), 2.0f / float(options.worldWidth),
                2.0f / float(options.worldHeight));
    return program;
}

void addVertex(std::vector<float>* vertices, float x, float y, float u, float v) {
    vertices->insert(vertices->end(), {x, y, u, v});
}

// Two triangles of a quad given by its corners in drawing order.
void addQuad(std::vector<float>* vertices, const float (&corners)[4][4]) {
    for (int i : {0, 1, 2, 2, 1, 3}) {
        addVertex(vertices, corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
    }
}

// The background spans the world's width and shows the top height / width of
// a square of the picture's power-of-two width, as the demo does.
void addBackground(std::vector<float>* vertices, const Options& options, const Picture& picture) {
    int padded = 1;
    while (padded < picture.height) {
        padded *= 2;
    }
    const float w = float(options.worldWidth), h = float(options.worldHeight);
    const float bottomV = h / w * float(padded) / float(picture.height);
    const float corners[4][4] = {
        {0, 0, 0, bottomV}, {w, 0, 1, bottomV}, {0, h, 0, 0}, {w, h, 1, 0}};
    addQuad(vertices, corners);
}

// The picture's own size, stretched, turned by the angle and moved to the body.
void addSprite(std::vector<float>* vertices, const Body& body, const Picture& picture) {
    const float halfW = float(picture.width) * 0.5f * body.scaleX;
    const float halfH = float(picture.height) * 0.5f * body.scaleY;
    const float c = std::cos(body.angle), s = std::sin(body.angle);
    float corners[4][4] = {
        {-halfW, -halfH, 0, 1}, {halfW, -halfH, 1, 1}, {-halfW, halfH, 0, 0}, {halfW, halfH, 1, 0}};
    for (auto& corner : corners) {
        const float x = corner[0], y = corner[1];
        corner[0] = body.x + x * c - y * s;
        corner[1] = body.y + x * s + y * c;
    }
    addQuad(vertices, corners);
}

struct Target {
    GLuint framebuffer = 0, colour = 0;
};

bool createPersistentTarget(const Options& options, Target* target) {
    glGenFramebuffers(1, &target->framebuffer);
    glGenRenderbuffers(1, &target->colour);
    glBindRenderbuffer(GL_RENDERBUFFER, target->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, options.width, options.height);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              target->colour);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void sleepUntil(timespec* deadline) {
    constexpr long period = 1000000000L / 60;
    deadline->tv_nsec += period;
    if (deadline->tv_nsec >= 1000000000L) {
        deadline->tv_nsec -= 1000000000L;
        deadline->tv_sec += 1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > deadline->tv_sec + 1) {
        *deadline = now; // far behind: start the cadence again
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, deadline, nullptr);
}

bool quitAsked() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: window-floor --size WxH --world WxH [--trace FILE] "
                             "[--frames N] [--persistent] [--no-mipmaps]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window =
        SDL_CreateWindow("verlet-floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "window-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0); // paced by its own sleep, like the demo on a virtual display
    Picture pictures[5];
    for (int i = 0; i < 5; ++i) {
        if (!loadPicture(pictureFiles[i], i != 0 && options.mipmaps, &pictures[i])) {
            return 1;
        }
    }
    const std::vector<std::vector<Body>> steps = readTrace(options.trace);
    if (!createProgram(options)) {
        return 1;
    }
    Target target;
    if (options.persistent && !createPersistentTarget(options, &target)) {
        return 1;
    }
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, options.width, options.height);

    std::vector<float> vertices;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (long frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
        if (quitAsked()) {
            break;
        }
        static const std::vector<Body> none;
        const std::vector<Body>& bodies =
            steps.empty() ? none : steps[std::size_t(frame) % steps.size()];
        vertices.clear();
        addBackground(&vertices, options, pictures[0]);
        for (const Body& body : bodies) {
            addSprite(&vertices, body, pictures[body.kind]);
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STREAM_DRAW);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, pictures[0].texture);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glEnable(GL_BLEND);
        for (std::size_t first = 0; first < bodies.size();) {
            std::size_t end = first + 1;
            while (end < bodies.size() && bodies[end].kind == bodies[first].kind) {
                ++end;
            }
            glBindTexture(GL_TEXTURE_2D, pictures[bodies[first].kind].texture);
            glDrawArrays(GL_TRIANGLES, GLint(6 + first * 6), GLsizei((end - first) * 6));
            first = end;
        }
        if (options.persistent) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, options.width, options.height, 0, 0, options.width,
                              options.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        SDL_GL_SwapWindow(window);
        if (options.frames != 0 && frame + 1 == options.frames) {
            glFinish();
            break;
        }
        sleepUntil(&deadline);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

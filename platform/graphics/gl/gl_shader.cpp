// The fixed pipeline of one texture stage, as shader pairs: transform by
// world x view x projection, light with ambient only, and combine texture and
// lit colour as the stage states say. Each combination of stage states gets a
// fragment shader of its own that does only that combination: a shader that
// chose the combination per pixel from uniforms costs a software rasteriser
// several times the work.
#include "platform/graphics/gl/gl_device.h"

#include <string>

namespace {

const char* const vertexSource = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 textureCoordinate;
uniform mat4 transform;
out vec2 uv;
void main() {
    vec4 p = transform * vec4(position, 1.0);
    // The projection gives depth from 0 at the near plane to 1 at the far
    // one; GL clips to -w..w.
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    uv = textureCoordinate;
}
)";

unsigned indexOf(const Operation& operation) {
    return (operation.combine * 2 + operation.first) * 2 + operation.second;
}

Operation operationAt(unsigned index) {
    return {index / 4, (index / 2) % 2, index % 2};
}

// The lowest bit tells a white lit colour, the next a texture.
unsigned combinationOf(const FixedState& state, bool textured, bool litWhite) {
    unsigned operations = indexOf(colourOperationOf(state)) * 12 + indexOf(alphaOperationOf(state));
    return (operations * 2 + (textured ? 1 : 0)) * 2 + (litWhite ? 1 : 0);
}

std::string expressionOf(const Operation& operation, bool litWhite) {
    // White is written out, so that the compiler drops a product with it
    // and a software rasteriser sees a plain texture read.
    const char* const arguments[2] = {litWhite ? "vec4(1.0, 1.0, 1.0, litColour.a)" : "litColour",
                                      "texel"};
    switch (operation.combine) {
    case combineFirst:
        return arguments[operation.first];
    case combineSecond:
        return arguments[operation.second];
    default:
        return std::string(arguments[operation.first]) + " * " + arguments[operation.second];
    }
}

std::string fragmentSourceOf(unsigned combination) {
    bool litWhite = combination % 2 != 0;
    bool textured = combination / 2 % 2 != 0;
    Operation colour = operationAt(combination / 4 / 12);
    Operation alpha = operationAt(combination / 4 % 12);
    std::string source = "in vec2 uv;\n"
                         "uniform sampler2D picture;\n"
                         "uniform vec4 litColour;\n"
                         "out vec4 colour;\n"
                         "void main() {\n";
    // An untextured stage reads opaque black.
    source += textured ? "    vec4 texel = texture(picture, uv);\n"
                       : "    vec4 texel = vec4(0.0, 0.0, 0.0, 1.0);\n";
    source += "    colour = vec4((" + expressionOf(colour, litWhite) + ").rgb, (" +
              expressionOf(alpha, litWhite) + ").a);\n}\n";
    return source;
}

// The version lines (gl_api.h) come first, then the shader itself.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    const char* const parts[2] = {shaderVersionLines, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The stretched picture holds, texel for pixel, what a draw's program gave
// the back buffer. The copy reads each pixel's own texel: its coordinates are
// the pixel's place in the back buffer, and with nearest filtering (the
// state tells GL so while copying) a software rasteriser takes the read for
// the plain copy it is.
const char* const stretchedCopyVertexSource = R"(
layout(location = 0) in vec3 position;
uniform mat4 transform;
out vec2 uv;
void main() {
    vec4 p = transform * vec4(position, 1.0);
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    uv = p.xy / p.w * 0.5 + 0.5;
}
)";
const char* const stretchedCopySource = "in vec2 uv;\n"
                                        "uniform sampler2D picture;\n"
                                        "out vec4 colour;\n"
                                        "void main() {\n"
                                        "    colour = texture(picture, uv);\n"
                                        "}\n";

bool buildProgram(GLuint vertexShader, const std::string& fragmentSource, ShaderProgram* shader) {
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource.c_str());
    if (!fragment) {
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDetachShader(program, vertexShader);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return false;
    }
    *shader = ShaderProgram{};
    shader->program = program;
    shader->transform = glGetUniformLocation(program, "transform");
    shader->litColour = glGetUniformLocation(program, "litColour");
    // Texture unit 0 is the default of the sampler uniform, and the only one.
    return true;
}

} // namespace

bool createShaderCache(ShaderCache* cache) {
    *cache = ShaderCache{};
    cache->vertexShader = compile(GL_VERTEX_SHADER, vertexSource);
    return cache->vertexShader != 0;
}

void deleteShaderCache(ShaderCache* cache) {
    for (ShaderProgram& shader : cache->programs) {
        if (shader.program) {
            glDeleteProgram(shader.program);
        }
        shader.program = 0;
    }
    if (cache->stretchedCopy.program) {
        glDeleteProgram(cache->stretchedCopy.program);
    }
    cache->stretchedCopy.program = 0;
    if (cache->vertexShader) {
        glDeleteShader(cache->vertexShader);
    }
    cache->vertexShader = 0;
}

ShaderProgram* programForDraw(GraphicsDevice* device) {
    if (device->stretched.copying) {
        ShaderProgram* copy = &device->shaders.stretchedCopy;
        if (!copy->program) {
            GLuint vertex = compile(GL_VERTEX_SHADER, stretchedCopyVertexSource);
            bool built = vertex && buildProgram(vertex, stretchedCopySource, copy);
            if (vertex) {
                glDeleteShader(vertex); // the program keeps what it needs
            }
            if (!built) {
                return nullptr;
            }
        }
        return copy;
    }
    Colour lit = litColourOf(device->state);
    bool litWhite = lit.r == 1.0f && lit.g == 1.0f && lit.b == 1.0f;
    unsigned combination = combinationOf(device->state, device->texture != nullptr, litWhite);
    ShaderProgram* shader = &device->shaders.programs[combination];
    if (!shader->program &&
        !buildProgram(device->shaders.vertexShader, fragmentSourceOf(combination), shader)) {
        return nullptr;
    }
    return shader;
}

// The background picture on a quad that fills the window behind everything.
#include "render/renderer.h"

#include "base/fatal_error.h"
#include "base/full_path.h"
#include "base/shell_values.h"
#include "settings/settings.h"

#include <cstring>

namespace {

constexpr float backgroundZ = 1500.0f;
constexpr unsigned quadVertexCount = 4;

} // namespace

void createBackgroundQuad() {
    float width = float(windowWidth);
    float height = float(windowHeight);
    // The texture's full width spans the window; vertically the window shows
    // as much of it as the window's proportions allow, from its top edge.
    float bottomV = height / width;
    const TexturedVertex quad[quadVertexCount] = {
        {width, 0.0f, backgroundZ, 1.0f, bottomV}, // bottom right
        {0.0f, 0.0f, backgroundZ, 0.0f, bottomV},  // bottom left
        {width, height, backgroundZ, 1.0f, 0.0f},  // top right
        {0.0f, height, backgroundZ, 0.0f, 0.0f},   // top left
    };

    createVertexBuffer(renderer.device, sizeof quad, &renderer.backgroundVertexBuffer);
    void* contents = nullptr;
    // Without a filled quad the background is simply not seen; no report.
    if (!renderer.backgroundVertexBuffer ||
        !lockVertexBuffer(renderer.backgroundVertexBuffer, &contents)) {
        return;
    }
    std::memcpy(contents, quad, sizeof quad);
    unlockVertexBuffer(renderer.backgroundVertexBuffer);
}

namespace {

void noteBackgroundProblem(BackgroundLookup lookup, const char* path) {
    if (lookup == BackgroundLookup::notNamed) {
        noteErrorDetail(
            "%s",
            pathProblem(settingsFileName, "<images> has no <image name=\"background\">").c_str());
    } else {
        noteErrorDetail("%s", pathProblem(path, textureFileProblem()).c_str());
    }
}

} // namespace

void loadBackground() {
    char path[backgroundPathSize];
    const BackgroundLookup lookup = findBackgroundPicture(path);
    switch (lookup) {
    case BackgroundLookup::noImages:
        return; // runs without a background picture
    case BackgroundLookup::unusable:
        // A missing or overlong name is refused as a file that is not there.
        noteErrorDetail("%s", pathProblem(settingsFileName,
                                          "the src of <image name=\"background\"> is missing or "
                                          "longer than 255 characters")
                                  .c_str());
        fatalError("Texture file %s not found", path);
    case BackgroundLookup::found:
    case BackgroundLookup::notNamed:
        // Without a named image the stand-in text is tried as a file name:
        // normally it fails and the report shows that text.
        if (!createTextureFromFile(renderer.device, path, 1, nullptr,
                                   &renderer.backgroundTexture)) {
            noteBackgroundProblem(lookup, path);
            fatalError("Texture file %s not found", path);
        }
        return;
    }
}

void drawBackground() {
    GraphicsDevice* device = renderer.device;
    setStreamSource(device, renderer.backgroundVertexBuffer, sizeof(TexturedVertex));
    setTexture(device, renderer.backgroundTexture);
    Matrix identity;
    matrixTranslation(&identity, 0.0f, 0.0f, 0.0f);
    setTransform(device, TransformKind::world, identity);
    placeCamera(float(windowWidth * 0.5), float(windowHeight * 0.5), -350.0f);
    // No blend state of its own: after the first sprite the background is
    // blended too, and earlier frames show through its translucent pixels.
    drawTriangleStrip(device, 0, 2);
}

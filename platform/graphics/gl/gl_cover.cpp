// The OpenGL device's side of the cover analysis (graphics_cover.h): the
// draw as the device would make it.
#include "platform/graphics/gl/gl_device.h"

#include <cstring>

bool coverOfDraw(const GraphicsDevice* device, unsigned startVertex, unsigned triangleCount,
                 FrameCover* cover) {
    *cover = FrameCover{};
    if (triangleCount != 2) {
        return false; // only a quad can cover the buffer; its four vertices are read below
    }
    CoverDraw draw{};
    draw.state = &device->state;
    const unsigned char* contents = device->stream->contents.data();
    for (unsigned i = 0; i < 4; ++i) {
        std::memcpy(&draw.corners[i], contents + std::size_t(startVertex + i) * device->stride,
                    sizeof draw.corners[i]);
    }
    draw.triangleCount = triangleCount;
    CoverTexture texture{};
    if (device->texture) {
        const Texture& t = *device->texture;
        texture = {t.levels, t.width, t.height, t.opaqueWidth, t.opaqueHeight};
        draw.texture = &texture;
    }
    draw.width = device->width;
    draw.height = device->height;
    return coverOfDraw(draw, cover);
}

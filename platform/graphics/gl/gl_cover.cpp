// The OpenGL device's side of the cover analysis (graphics_cover.h): the
// draw as the device would make it.
#include "platform/graphics/gl/gl_device.h"

bool coverOfDraw(const GraphicsDevice* device, unsigned startVertex, unsigned triangleCount,
                 FrameCover* cover) {
    CoverTexture texture{};
    if (device->texture) {
        const Texture& t = *device->texture;
        texture = {t.levels, t.width, t.height, t.opaqueWidth, t.opaqueHeight};
    }
    const std::vector<unsigned char>& contents = device->stream->contents;
    return coverOfStrip({&device->state, contents.data(), contents.size(), device->stride,
                         startVertex, triangleCount, device->texture ? &texture : nullptr,
                         device->width, device->height},
                        cover);
}

// A frame's first draw over the whole back buffer (the background) as the
// cover analysis (graphics_cover.h) allows: where its output is opaque,
// blending would mix in nothing of what lay below, so it is drawn there
// without blending, which spares reading every pixel of the back buffer;
// only the translucent bands along the edges are blended.
#include "platform/graphics/d3d9/d3d9_device.h"

namespace {

// Scissor rectangles count rows from the top.
void scissorTo(GraphicsDevice* device, const PixelRect& rect) {
    const RECT scissor{rect.x, device->height - (rect.y + rect.height), rect.x + rect.width,
                       device->height - rect.y};
    device->device->SetScissorRect(&scissor);
}

} // namespace

bool drawCovering(GraphicsDevice* device, unsigned startVertex, unsigned triangleCount) {
    FrameCover cover{};
    if (!device->state.render[unsigned(RenderState::alphaBlendEnable)] || !device->stream) {
        return false;
    }
    const std::vector<unsigned char>& contents = device->stream->contents;
    if (!coverOfStrip({&device->state, contents.data(), contents.size(), device->stride,
                       startVertex, triangleCount,
                       device->texture ? &device->texture->cover : nullptr, device->width,
                       device->height},
                      &cover) ||
        !cover.unblendedInside) {
        return false;
    }
    IDirect3DDevice9* d = device->device;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    if (cover.bandCount > 0) {
        d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        scissorTo(device, cover.inside);
    }
    d->DrawPrimitive(D3DPT_TRIANGLESTRIP, startVertex, triangleCount);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (int i = 0; i < cover.bandCount; ++i) {
        scissorTo(device, cover.bands[i]);
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, startVertex, triangleCount);
    }
    if (cover.bandCount > 0) {
        d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    }
    return true;
}

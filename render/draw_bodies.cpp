// Drawing sprites: one textured quad per body of the body list, each frame.
#include "render/sprites.h"

void drawSprite(GraphicsDevice* device, Sprite* sprite, float x, float y, float z, float angle,
                float scaleX, float scaleY) {
    // Set before every sprite and never turned off: each pixel becomes
    // picture x alpha + what lies below x (1 - alpha).
    setRenderState(device, RenderState::alphaBlendEnable, 1);
    setRenderState(device, RenderState::sourceBlend, blendSourceAlpha);
    setRenderState(device, RenderState::destinationBlend, blendInverseSourceAlpha);

    // Stretched along the picture's own axes, then turned, then moved; the
    // record's own two matrices keep a frame free of allocations.
    matrixRotationZ(&sprite->world, angle);
    matrixScaling(&sprite->scratch, scaleX, scaleY, 1.0f);
    matrixMultiply(&sprite->world, sprite->scratch, sprite->world);
    matrixTranslation(&sprite->scratch, x, y, z);
    matrixMultiply(&sprite->world, sprite->world, sprite->scratch);
    setTransform(device, TransformKind::world, sprite->world);

    setStreamSource(device, sprite->vertexBuffer, sizeof(TexturedVertex));
    setTexture(device, sprite->texture);
    drawTriangleStrip(device, 0, 2);
}

void drawBodies(const BodyList* bodies) {
    // Every entry, not only the first count: the list may have gaps. Entry
    // order is draw order, so later bodies cover earlier ones.
    for (int entry = 0; entry < bodies->capacity; ++entry) {
        const Body* body = bodies->entries[entry];
        if (!body) {
            continue;
        }
        Sprite* sprite = spriteTable.slots[body->kind];
        if (!sprite) {
            continue;
        }
        // Every sprite at z = 0; the body's own z plays no part in drawing.
        drawSprite(spriteTable.device, sprite, body->x, body->y, 0.0f, body->angle, body->scaleX,
                   body->scaleY);
    }
}

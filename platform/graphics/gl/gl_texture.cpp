// Textures from picture files, with their mipmap chains made on the
// processor (mipmap_chain.h) rather than by GL.
#include "platform/graphics/gl/gl_device.h"
#include "platform/graphics/mipmap_chain.h"
#include "platform/picture.h"

#include <cstddef>
#include <string>

namespace {

void uploadLevel(int level, int width, int height, const unsigned char* rgba) {
    // The top row goes first, so v = 0 addresses the picture's top edge.
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void uploadChain(const PaddedPicture& picture, int levels) {
    forEachMipLevel(picture, levels, uploadLevel);
}

} // namespace

namespace {

// The texture of file with these levels already on the device, now with one
// user more; null when there is none.
Texture* sharedTexture(GraphicsDevice* device, const char* file, unsigned mipLevels,
                       PictureInfo* info) {
    // The match is on the exact file string and on mipLevels as it was asked for, not on the
    // resulting level count. A request for 0 (full chain) and one that names the same number of
    // levels therefore get separate textures.
    for (KeptTexture& kept : device->textures) {
        if (kept.mipLevels == mipLevels && kept.file == file) {
            ++kept.texture->users;
            if (info) {
                *info = kept.info;
            }
            return kept.texture;
        }
    }
    return nullptr;
}

} // namespace

bool loadTexture(GraphicsDevice* device, const char* file, unsigned mipLevels, PictureInfo* info,
                 Texture** result) {
    if (file) {
        if (Texture* shared = sharedTexture(device, file, mipLevels, info)) {
            *result = shared;
            return true;
        }
    }
    PaddedPicture picture;
    std::uint64_t heldBytes = 0;
    if (!loadPictureWithin(file, mipLevels, &device->pictureBudget, &picture, &heldBytes)) {
        textureProblem = pictureProblem();
        return false;
    }
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // The padded size is known only once the picture is decoded, so the budget has already been
    // charged here. No KeptTexture will record heldBytes on this path, so they are given back
    // before returning. A side equal to maxSide still passes.
    if (picture.paddedWidth > maxSide || picture.paddedHeight > maxSide) {
        givePictureBytesBack(&device->pictureBudget, heldBytes);
        textureProblem = std::to_string(picture.paddedWidth) + " x " +
                         std::to_string(picture.paddedHeight) +
                         " pixels once padded; this OpenGL driver takes at most " +
                         std::to_string(maxSide) + " a side";
        return false;
    }
    int levels = chainLength(mipLevels, picture.paddedWidth, picture.paddedHeight);
    auto* texture = new Texture{device, 0, levels, picture.paddedWidth, picture.paddedHeight, 0, 0};
    opaqueCorner(picture, &texture->opaqueWidth, &texture->opaqueHeight);
    glGenTextures(1, &texture->name);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // The bind above bypasses applyStateForDraw, so the record of what GL has bound is brought up
    // to date by hand.
    device->sent.texture = texture->name;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Levels count from 0: a full chain for 256 x 64 has 9, so the last is 8. Without this limit
    // GL would expect smaller levels that a shortened chain never uploads.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    uploadChain(picture, levels);
    KeptTexture kept;
    kept.texture = texture;
    kept.file = file;
    kept.mipLevels = mipLevels;
    kept.info = {unsigned(picture.width), unsigned(picture.height)};
    kept.heldBytes = heldBytes;
    if (info) {
        *info = kept.info;
    }
    // The pixels stay in memory only where remakeTexture may need them. The move comes last
    // because opaqueCorner, uploadChain and kept.info read picture first.
    if (contextCanBeLost()) {
        kept.picture = std::move(picture);
    }
    device->textures.push_back(std::move(kept));
    *result = texture;
    return true;
}

// Gives the same Texture object a new GL name, so pointers to it stay valid. It relies on the
// pixels loadTexture keeps when contextCanBeLost() is true.
void remakeTexture(KeptTexture* kept) {
    Texture* texture = kept->texture;
    glGenTextures(1, &texture->name);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture->levels - 1);
    uploadChain(kept->picture, texture->levels);
}

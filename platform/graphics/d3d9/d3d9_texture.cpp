// Textures from picture files without a helper library: the program's own
// picture loader decodes and pads the picture (picture.h), the mipmap chain
// is made as for every backend (mipmap_chain.h), and each level is copied
// into a managed A8R8G8B8 texture, which survives a reset.
#include "platform/graphics/d3d9/d3d9_device.h"
#include "platform/graphics/mipmap_chain.h"
#include "platform/picture.h"

#include <cstddef>
#include <string>

namespace {

// The reason for the latest failure, one text shared by all devices. Success does not clear it, so
// it means something only after createTextureFromFile has returned false.
std::string textureProblem;

std::string sides(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// RGBA, top row first, into the level's rows: A8R8G8B8 keeps blue, green,
// red and alpha in that order in memory.
bool fillLevel(IDirect3DTexture9* texture, int level, int width, int height,
               const unsigned char* rgba) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(UINT(level), &locked, nullptr, 0))) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = rgba + std::size_t(width) * 4 * std::size_t(y);
        // Source rows are packed tightly, but the locked rows lie Pitch bytes apart, which may be
        // more than width * 4. With a width of 3, row 1 is read from byte 12, yet with a pitch of
        // 16 it must be written at byte 16.
        auto* out = static_cast<unsigned char*>(locked.pBits) + std::ptrdiff_t(locked.Pitch) * y;
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    texture->UnlockRect(UINT(level));
    return true;
}

// Compares the padded sides, since those are what the texture is created with, and leaves the
// message in textureProblem when it answers false.
bool fitsDevice(GraphicsDevice* device, const PaddedPicture& picture) {
    D3DCAPS9 caps{};
    if (FAILED(device->device->GetDeviceCaps(&caps))) {
        return true; // let the texture's creation tell
    }
    if (DWORD(picture.paddedWidth) <= caps.MaxTextureWidth &&
        DWORD(picture.paddedHeight) <= caps.MaxTextureHeight) {
        return true;
    }
    textureProblem = sides(picture.paddedWidth, picture.paddedHeight) +
                     " pixels once padded; this Direct3D device takes at most " +
                     sides(int(caps.MaxTextureWidth), int(caps.MaxTextureHeight));
    return false;
}

} // namespace

// Each failing return sets textureProblem and leaves info and result unwritten, so the caller may
// use them only after true.
bool createTextureFromFile(GraphicsDevice* device, const char* file, unsigned mipLevels,
                           PictureInfo* info, Texture** result) {
    if (!device) {
        textureProblem = "no graphics device to load it into";
        return false;
    }
    PaddedPicture picture;
    std::uint64_t heldBytes = 0;
    // On success heldBytes is counted in the device's budget. Each later failure must give it
    // back, or the budget stays short by a picture that no texture holds.
    if (!loadPictureWithin(file, mipLevels, &device->pictureBudget, &picture, &heldBytes)) {
        textureProblem = pictureProblem();
        return false;
    }
    if (!fitsDevice(device, picture)) {
        givePictureBytesBack(&device->pictureBudget, heldBytes);
        return false;
    }
    const int levels = chainLength(mipLevels, picture.paddedWidth, picture.paddedHeight);
    IDirect3DTexture9* texture = nullptr;
    const HRESULT made = device->device->CreateTexture(
        UINT(picture.paddedWidth), UINT(picture.paddedHeight), UINT(levels), 0, D3DFMT_A8R8G8B8,
        D3DPOOL_MANAGED, &texture, nullptr);
    if (FAILED(made)) {
        givePictureBytesBack(&device->pictureBudget, heldBytes);
        textureProblem = "Direct3D could not make a " +
                         sides(picture.paddedWidth, picture.paddedHeight) +
                         " texture: " + describeResult(made);
        return false;
    }
    bool filled = true;
    forEachMipLevel(picture, levels,
                    [&](int level, int width, int height, const unsigned char* rgba) {
                        // The callback cannot stop the walk over the levels, so once one has
                        // failed the && skips locking the rest.
                        filled = filled && fillLevel(texture, level, width, height, rgba);
                    });
    if (!filled) {
        givePictureBytesBack(&device->pictureBudget, heldBytes);
        // No Texture record owns the Direct3D texture yet, so it is released here directly.
        texture->Release();
        textureProblem = "a level of the texture could not be written";
        return false;
    }
    if (info) {
        // The picture's own size, not the padded one the texture has.
        info->width = unsigned(picture.width);
        info->height = unsigned(picture.height);
    }
    // The record takes over the texture reference and the budget bytes. Its opaque corner stays
    // zero until the next statement fills it in.
    auto* loaded = new Texture{
        texture, {levels, picture.paddedWidth, picture.paddedHeight, 0, 0}, device, heldBytes};
    opaqueCorner(picture, &loaded->cover.opaqueWidth, &loaded->cover.opaqueHeight);
    *result = loaded;
    return true;
}

// The pointer is into textureProblem, so a later failure may invalidate it; copy the text to keep
// it.
const char* textureFileProblem() {
    return textureProblem.c_str();
}

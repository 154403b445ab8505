#include "platform/window/icon/window_icon.h"

// A private copy of the decoder: static, so that it cannot meet another
// part of the program that builds its own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// A picture is used only when it is the square, RGBA picture its name promises.
bool decodePicture(const EmbeddedFile& file, IconPicture* picture) {
    int width = 0, height = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_memory(file.bytes, static_cast<int>(file.length), &width,
                                                &height, &channels, 4);
    if (!rgba) {
        return false;
    }
    if (width != file.size || height != file.size) {
        stbi_image_free(rgba);
        return false;
    }
    picture->size = file.size;
    picture->rgba = rgba; // kept for the life of the process
    return true;
}

WindowIcon decodeIcon() {
    WindowIcon icon;
    for (int i = 0; i < embeddedIconFileCount && icon.count < iconSizeCount; ++i) {
        if (decodePicture(embeddedIconFiles[i], &icon.pictures[icon.count])) {
            ++icon.count;
        }
    }
    return icon;
}

} // namespace

const WindowIcon* loadApplicationIcon() {
    static const WindowIcon icon = decodeIcon();
    return icon.count > 0 ? &icon : nullptr;
}

const IconPicture* largestIconPicture(const WindowIcon* icon) {
    if (!icon || icon->count == 0) {
        return nullptr;
    }
    return &icon->pictures[icon->count - 1];
}

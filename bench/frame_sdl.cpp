// The same background and sprites through SDL2's 2-D renderer, the way a
// developer would draw 2-D sprites with it: one SDL_RenderCopyEx per sprite.
#include "bench/frame_setup.h"
#include "bench/frame_variants.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace {

// Filled once by openSdlFrame, then only read. The sprite arrays are indexed by a quad's slot, 1
// to 4; entry 0 stays unused.
struct SdlFrame {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* background = nullptr;
    SDL_Rect backgroundSource{};
    SDL_Texture* sprites[5] = {};
    int spriteWidth[5] = {};
    int spriteHeight[5] = {};
    int width = 0, height = 0;
    std::vector<SpriteQuad> quads;
    SDL_RendererInfo info{};
};
SdlFrame sdl;

// Needs sdl.renderer to exist. Returns null if the picture does not load or the texture is
// refused, and writes the sizes only on success.
SDL_Texture* createTexture(const std::string& file, int* width, int* height) {
    BenchPicture picture;
    if (!loadBenchPicture(file, &picture)) {
        return nullptr;
    }
    // ABGR8888 names a packed 32-bit value: on a little-endian machine its bytes lie in memory as
    // R, G, B, A.
    SDL_Texture* texture =
        SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                          picture.width, picture.height);
    if (texture == nullptr) {
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, picture.rgba.data(), picture.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    *width = picture.width;
    *height = picture.height;
    return texture;
}

} // namespace

bool openSdlFrame(int width, int height, std::string* error) {
    // Both hints come before what they govern: SDL reads the vsync hint when it creates the
    // renderer and the scale quality when it creates a texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    sdl.width = width;
    sdl.height = height;
    sdl.window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (sdl.window != nullptr) {
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (sdl.renderer == nullptr) {
        *error = SDL_GetError();
        return false;
    }
    SDL_GetRendererInfo(sdl.renderer, &sdl.info);

    std::string file;
    int pictureWidth = 0, pictureHeight = 0;
    if (!backgroundFile(&file) ||
        (sdl.background = createTexture(file, &pictureWidth, &pictureHeight)) == nullptr) {
        *error = "cannot load the background";
        return false;
    }
    // Ours spans the padded texture's width across the window and shows the
    // fraction height/width of its padded height: the same texels here.
    int padded = 1;
    // Rounds up to a power of two: a width of 800 gives 1024. A 640x480 window then asks for 1024
    // * 480 / 640 = 768 rows, cut to the picture's height if it has fewer.
    while (padded < pictureWidth) {
        padded *= 2;
    }
    int rows = static_cast<int>(static_cast<double>(padded) * height / width);
    sdl.backgroundSource = {0, 0, padded, rows < pictureHeight ? rows : pictureHeight};
    for (int slot = 1; slot <= 4; ++slot) {
        if (!spriteFile(slot, &file) ||
            (sdl.sprites[slot] =
                 createTexture(file, &sdl.spriteWidth[slot], &sdl.spriteHeight[slot])) == nullptr) {
            *error = "cannot load a sprite";
            return false;
        }
    }
    // Taken once, so the scene must be built before this call; every frame draws the same quads.
    sdl.quads = worldSprites();
    return true;
}

void drawSdlFrame() {
    constexpr double degreesPerRadian = 57.29577951308232;
    SDL_RenderCopy(sdl.renderer, sdl.background, &sdl.backgroundSource, nullptr);
    for (const SpriteQuad& quad : sdl.quads) {
        // In a window 480 high, a sprite 32 high centred at y = 100 gets its top at 480 - 100 - 16
        // = 364. The null centre below turns it about its middle.
        const float w = sdl.spriteWidth[quad.slot] * quad.scaleX;
        const float h = sdl.spriteHeight[quad.slot] * quad.scaleY;
        // SDL's y runs down and its angles turn clockwise on the screen.
        const SDL_FRect target{quad.x - w * 0.5f, sdl.height - quad.y - h * 0.5f, w, h};
        SDL_RenderCopyExF(sdl.renderer, sdl.sprites[quad.slot], nullptr, &target,
                          -quad.angle * degreesPerRadian, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(sdl.renderer);
    // Waits for the GPU, so the measured time includes the drawing. A renderer not built on OpenGL
    // may leave no context current, and glFinish needs one.
    if (SDL_GL_GetCurrentContext() != nullptr) {
        glFinish();
    }
}

const char* sdlRendererName() {
    return sdl.info.name ? sdl.info.name : "none";
}

// The render code against the recording graphics backend: what it asks of the
// graphics service, with which values, and the state each draw is made in.
#include "render_fixture.h"

#include "platform/graphics/graphics_recording.h"
#include "platform/window/window_scripted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Cuts the range at the end of the list: from 2, count 5 of four texts gives the last two. Callers
// that pass texts.size() - 2 rely on the first check as well, since with fewer than two texts the
// subtraction wraps to a huge number and the result is empty.
Texts slice(const Texts& texts, std::size_t from, std::size_t count) {
    if (from >= texts.size()) {
        return {};
    }
    return Texts(texts.begin() + long(from),
                 texts.begin() + long(std::min(texts.size(), from + count)));
}

// Matches the whole text, unlike countCalls, so it finds only calls recorded without arguments in
// their text. The pointers lead to the recording's own entries, which also carry the matrix or
// object of the call.
std::vector<const RecordedCall*> callsNamed(const std::string& text) {
    std::vector<const RecordedCall*> found;
    for (const RecordedCall& call : recordedGraphicsCalls()) {
        if (call.text == text) {
            found.push_back(&call);
        }
    }
    return found;
}

// Matches the start of the text, so "resetDevice" counts a reset whatever parameters follow it.
// Each comparison adds 1 or 0.
int countCalls(const std::string& prefix) {
    int count = 0;
    for (const std::string& text : recordedGraphicsTexts()) {
        count += text.compare(0, prefix.size(), prefix) == 0;
    }
    return count;
}

// Rests on the wording of the recording: a text that holds "dead object" is taken as the sign of a
// release through a stale reference.
bool anyDeadRelease() {
    for (const std::string& text : recordedGraphicsTexts()) {
        if (text.find("dead object") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The tolerance takes up float rounding, such as the cosine of a quarter turn that is not exactly
// zero. Since z defaults to 0, a call with two coordinates still checks the third.
void expectNear(const Vector3& actual, float x, float y, float z = 0.0f) {
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
    EXPECT_NEAR(actual.z, z, 1e-3f);
}

// The state the device is given once and every draw is made in: the texel
// times the lit colour, the texel's alpha, linear filtering clamped at the
// edges, and a white ambient light on a white material.
void expectFixedState(const RecordedDrawState& state) {
    // The last check below ties this function to a 1024x768 window whose camera has been centred
    // at (512, 384, -350), so it suits draws made by renderFrame, not the state right after the
    // device is created.
    EXPECT_EQ(stageOf(state, StageState::colorOperation), operationModulate);
    EXPECT_EQ(stageOf(state, StageState::colorArgument1), argumentTexture);
    EXPECT_EQ(stageOf(state, StageState::colorArgument2), argumentDiffuse);
    EXPECT_EQ(stageOf(state, StageState::alphaOperation), operationSelectArgument1);
    EXPECT_EQ(stageOf(state, StageState::alphaArgument1), argumentTexture);
    for (SamplerState filter :
         {SamplerState::minFilter, SamplerState::magFilter, SamplerState::mipFilter}) {
        EXPECT_EQ(samplerOf(state, filter), filterLinear) << int(filter);
    }
    EXPECT_EQ(samplerOf(state, SamplerState::addressU), addressClamp);
    EXPECT_EQ(samplerOf(state, SamplerState::addressV), addressClamp);
    // White light on a white material multiplies each texel by 1, so a picture keeps its own
    // colours.
    EXPECT_EQ(renderOf(state, RenderState::ambient), 0xFFFFFFFFu);
    EXPECT_EQ(state.fixed.material.ambient.r, 1.0f);
    EXPECT_EQ(state.fixed.material.ambient.g, 1.0f);
    EXPECT_EQ(state.fixed.material.ambient.b, 1.0f);
    // The camera and the projection the device was given (tested below).
    expectNear(transformPoint({512, 384, 0}, transformOf(state, TransformKind::view)), 0, 0, 350);
}

// A sprite's quad: its texture and vertices, blended with its alpha over what
// lies below.
void expectSpriteDraw(const RecordedDraw& draw, const Sprite* sprite) {
    EXPECT_EQ(draw.state.texture, sprite->texture);
    EXPECT_EQ(draw.state.stream, sprite->vertexBuffer);
    // A vertex is five floats, x, y, z, u and v, which makes 5 * 4 = 20 bytes.
    EXPECT_EQ(draw.state.stride, 20u);
    EXPECT_EQ(draw.startVertex, 0u);
    EXPECT_EQ(draw.triangleCount, 2u);
    EXPECT_EQ(renderOf(draw.state, RenderState::alphaBlendEnable), 1u);
    EXPECT_EQ(renderOf(draw.state, RenderState::sourceBlend), blendSourceAlpha);
    EXPECT_EQ(renderOf(draw.state, RenderState::destinationBlend), blendInverseSourceAlpha);
}

// SetUp runs once a test, so a test that walks through several cases calls start again for each of
// them. Most tests then call startUp, while those about device creation or failing loads make the
// device themselves so that they can choose what is in place before each step.
class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override { start(1024, 768); }
    // Frees the sprite records and bodies that the test left in the global tables, so that none
    // reach the next test.
    void TearDown() override { resetRenderState(0, 0); }

    void start(int width, int height) {
        resetGraphicsRecording();
        resetScriptedWindow(); // counts the cursor's showings
        // Leaves the scripted settings empty, so pictures and settings for a case have to be given
        // after this.
        resetRenderState(width, height);
    }

    // Device, background and the sprites, as start-up makes them.
    void
    startUp(std::initializer_list<std::pair<const char*, std::pair<unsigned, unsigned>>> sprites = {
                {"ball", {64, 64}}}) {
        // The picture and the settings must be in place before loadBackground, because a missing
        // file is reported as fatal and the report throws.
        addRecordedPicture("sky.png", 1024, 1024);
        scriptedSettings.background = BackgroundLookup::found;
        scriptedSettings.backgroundPath = "sky.png";
        applyScriptedSettings();
        createGraphicsDevice();
        loadBackground();
        // Slots are given out from 1 in the order of the list. A body's kind picks the slot, so
        // with {"ball", "woodcircle"} kind 1 draws the ball and kind 2 the woodcircle.
        int slot = 1;
        for (const auto& sprite : sprites) {
            std::string file = std::string(sprite.first) + ".png";
            addRecordedPicture(file, sprite.second.first, sprite.second.second);
            scriptedSettings.spriteFiles[sprite.first] = file;
            // The document holds what scriptedSettings said when it was written, so it is written
            // again for each sprite before loadSprite looks the name up.
            applyScriptedSettings();
            loadSprite(spriteTable, slot++, sprite.first);
        }
    }

    // Puts a body at a chosen entry, which may leave empty entries before it. count grows by one a
    // call, so it tells how many bodies were added and not where the last one stands. The list
    // owns the body until resetRenderState deletes it.
    Body* addBody(int entry, int kind, float x, float y) {
        Body* body = new Body;
        body->kind = kind;
        body->x = x;
        body->y = y;
        body->z = 500.0f; // plays no part in drawing
        world.bodyList->entries[entry] = body;
        ++world.bodyList->count;
        return body;
    }
};

// The four vertices of a quad, exactly.
void expectQuad(const std::vector<TexturedVertex>& quad, const TexturedVertex (&expected)[4]) {
    // Compares without a tolerance, as the expected numbers (whole sizes, their halves, 0.75) are
    // exact in a float. It reads four entries, so callers first assert that the quad has that
    // many.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].x, expected[i].x) << i;
        EXPECT_EQ(quad[i].y, expected[i].y) << i;
        EXPECT_EQ(quad[i].z, expected[i].z) << i;
        EXPECT_EQ(quad[i].u, expected[i].u) << i;
        EXPECT_EQ(quad[i].v, expected[i].v) << i;
    }
}

TEST_F(RendererTest, DeviceCreationGivesEveryDrawTheFixedStateAndTakesTheBackBuffer) {
    createGraphicsDevice();

    Texts texts = recordedGraphicsTexts();
    ASSERT_GE(texts.size(), 2u);
    // A width and height of 0 in windowed mode leave the size of the back buffer to the window's
    // client area, as in Direct3D.
    EXPECT_EQ(slice(texts, 0, 2),
              (Texts{"createGraphicsSystem", "createDevice width=0 height=0 count=1 windowed=1 "
                                             "depth=0 lockable=1 retrace"}));
    EXPECT_EQ(countCalls("getBackBuffer"), 1);
    // Four vertices of 20 bytes each make the 80.
    EXPECT_EQ(countCalls("createVertexBuffer 80"), 1); // the background's quad
    EXPECT_EQ(spriteTable.device, renderer.device);
    EXPECT_NE(renderer.backBuffer, nullptr);

    // What the device was given shows in what is drawn: the background and a
    // sprite, a frame later.
    startUp();
    addBody(0, 1, 100, 100);
    clearRecordedGraphicsCalls();
    renderFrame();
    // One draw for the background and one for the body, whose kind 1 takes the ball from slot 1.
    ASSERT_EQ(recordedDraws().size(), 2u);
    for (const RecordedDraw& draw : recordedDraws()) {
        SCOPED_TRACE(draw.state.texture == renderer.backgroundTexture ? "background" : "sprite");
        expectFixedState(draw.state);
    }
    const Material& material = recordedDraws()[0].state.fixed.material;
    // An alpha of 0 in the material does not make the pictures vanish, because the alpha stage
    // takes the texture's alpha alone.
    EXPECT_EQ(material.ambient.a, 0.0f);
    EXPECT_EQ(material.diffuse.a, 0.0f);
    EXPECT_EQ(material.emissive.r, 0.0f);
    EXPECT_EQ(material.power, 0.0f);
}

TEST_F(RendererTest, CameraAndProjectionMapTheWindowOntoTheClipSquare) {
    createGraphicsDevice();
    // The first camera stands at (1024, 384, -350): a pure translation.
    const Matrix& view = callsNamed("setTransform view").front()->matrix;
    expectNear(transformPoint({1024.0f, 384.0f, 0.0f}, view), 0.0f, 0.0f, 350.0f);
    // The translation subtracts the camera's position: x is 0 - 1024, y is 0 - 384 and z is 1500 +
    // 350.
    expectNear(transformPoint({0.0f, 0.0f, 1500.0f}, view), -1024.0f, -384.0f, 1850.0f);

    // The background's camera centres the window: its corners reach the clip
    // square's corners, and the depth range 1..10000 in front of the eye maps to 0..1.
    const Matrix& projection = callsNamed("setTransform projection").front()->matrix;
    Matrix centred;
    placeCamera(512.0f, 384.0f, -350.0f);
    // placeCamera has just recorded its view transform, so the last call carries the centred
    // matrix.
    centred = recordedGraphicsCalls().back().matrix;
    Matrix viewProjection;
    // The left matrix is applied first, so the view comes before the projection.
    matrixMultiply(&viewProjection, centred, projection);
    // The camera stands at z = -350, so -349 is 1 in front of it, the near end of the range. The
    // corner gives (0 - 512) / 512 = -1 and (0 - 384) / 384 = -1.
    expectNear(transformPoint({0.0f, 0.0f, -349.0f}, viewProjection), -1.0f, -1.0f, 0.0f);
    // The opposite corner lies at 9650 + 350 = 10000, the far end, and still lands exactly on the
    // edge of the square. Distance shrinks nothing, so sprites keep their size at any depth within
    // the range.
    expectNear(transformPoint({1024.0f, 768.0f, 9650.0f}, viewProjection), 1.0f, 1.0f, 1.0f);
}

TEST_F(RendererTest, BackgroundQuadReachesDownToHeightOverWidthOfTheTexture) {
    struct Case {
        int width, height;
        float bottomV;
    };
    // The bottom v is height over width: 768 / 1024 = 0.75, 600 / 600 = 1 and 800 / 400 = 2.
    for (Case c : {Case{1024, 768, 0.75f}, Case{600, 600, 1.0f}, Case{400, 800, 2.0f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        start(c.width, c.height);
        // The quad is filled while the device is created, from the window size that start has set,
        // so each size needs a new device.
        createGraphicsDevice();
        float w = float(c.width), h = float(c.height);
        std::vector<TexturedVertex> quad = vertexBufferContents(renderer.backgroundVertexBuffer);
        ASSERT_EQ(quad.size(), 4u);
        // World y grows upwards: the vertices at y = 0 take the lower edge of the picture, and
        // those at y = h take its top, v = 0.
        const TexturedVertex expected[4] = {{w, 0, 1500, 1, c.bottomV},
                                            {0, 0, 1500, 0, c.bottomV},
                                            {w, h, 1500, 1, 0},
                                            {0, h, 1500, 0, 0}};
        expectQuad(quad, expected);
    }
}

TEST_F(RendererTest, AnUnusableBackgroundBufferIsNotReported) {
    for (const char* failing : {"createVertexBuffer", "lockVertexBuffer"}) {
        SCOPED_TRACE(failing);
        start(1024, 768);
        failGraphicsOperation(failing);
        // The fatal-error handler throws, so a report would show up here as an exception.
        EXPECT_NO_THROW(createGraphicsDevice());
        // Neither failure leaves a lock held, so there is nothing to unlock.
        EXPECT_EQ(countCalls("unlockVertexBuffer"), 0);
        EXPECT_EQ(lastFatal.reports, 0);
    }
}

TEST_F(RendererTest, DeviceFailuresAreFatalWithoutStaleReferences) {
    struct Case {
        const char* failing;
        const char* message;
        bool deviceHeld;
    };
    // Each step needs the result of the one before. Only when the back buffer fails does a device
    // already exist, so only then may the report find one held.
    for (Case c : {Case{"createGraphicsSystem", "Unable to initialize Direct3D.", false},
                   Case{"createDevice", "Unable to initialize Direct3D device.", false},
                   Case{"getBackBuffer", "Unable to get Direct3D backbuffer.", true}}) {
        SCOPED_TRACE(c.failing);
        start(1024, 768);
        failGraphicsOperation(c.failing);
        EXPECT_THROW(createGraphicsDevice(), FatalReport);
        EXPECT_EQ(lastFatal.message, c.message);
        EXPECT_EQ(lastFatal.deviceHeld, c.deviceHeld);
        // The teardown releases every reference that is not null, so a failed step has to leave
        // its own reference null.
        EXPECT_FALSE(lastFatal.backBufferHeld);
        // The report's teardown releases what is held, and only that.
        releaseGraphics();
        EXPECT_FALSE(anyDeadRelease());
        // Together with the check before it, this covers both sides: nothing is released twice,
        // and nothing made before the failure is left over.
        EXPECT_EQ(liveGraphicsObjects(), 0);
    }
}

TEST_F(RendererTest, BackgroundLookupDecidesWhatIsLoadedAndWhatIsReported) {
    struct Case {
        BackgroundLookup lookup;
        const char* path;
        bool fileExists;
        const char* loadCall; // null: no load is tried
        const char* message;  // null: no report
    };
    const std::string stand = noBackgroundText;
    const std::string standLoad = "createTextureFromFile " + stand + " mips=1";
    const std::string standReport = "Texture file " + stand + " not found";
    // Where <images> names no background, the renderer tries the file called noBackgroundText like
    // any other: it is reported when missing and loaded when it exists. An unusable entry gives an
    // empty path, so no load is tried, yet there is a report, with two spaces where the name would
    // stand. Settings without <images> are no error at all.
    const Case cases[] = {
        {BackgroundLookup::noImages, "", false, nullptr, nullptr},
        {BackgroundLookup::found, "sky.png", true, "createTextureFromFile sky.png mips=1", nullptr},
        {BackgroundLookup::found, "gone.png", false, "createTextureFromFile gone.png mips=1",
         "Texture file gone.png not found"},
        {BackgroundLookup::notNamed, noBackgroundText, false, standLoad.c_str(),
         standReport.c_str()},
        {BackgroundLookup::notNamed, noBackgroundText, true, standLoad.c_str(), nullptr},
        {BackgroundLookup::unusable, "", false, nullptr, "Texture file  not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " lookup " + std::to_string(int(c.lookup)));
        start(1024, 768);
        createGraphicsDevice();
        if (c.fileExists) {
            addRecordedPicture(c.path, 300, 200);
        }
        scriptedSettings.background = c.lookup;
        // Only the found and unusable lookups write this path into the document. In the notNamed
        // cases it merely names the picture registered above.
        scriptedSettings.backgroundPath = c.path;
        applyScriptedSettings();
        // Drops the calls of the device's creation, so that the comparison below sees the load
        // alone.
        clearRecordedGraphicsCalls();

        if (c.message) {
            EXPECT_THROW(loadBackground(), FatalReport);
            EXPECT_EQ(lastFatal.message, c.message);
        } else {
            EXPECT_NO_THROW(loadBackground());
        }
        Texts expectedCalls;
        if (c.loadCall) {
            expectedCalls.push_back(c.loadCall);
        }
        // Compares the whole list, so a case without a load call also proves that nothing was
        // asked of the graphics service.
        EXPECT_EQ(recordedGraphicsTexts(), expectedCalls);
        // A texture is held only after a load that was tried and not reported; a failed one leaves
        // the reference null.
        EXPECT_EQ(renderer.backgroundTexture != nullptr, c.loadCall && !c.message);
    }
}

TEST_F(RendererTest, SpriteQuadIsTheSizeOfThePictureFileOnAPaddedTexture) {
    struct Case {
        unsigned width, height;
        int textureWidth, textureHeight;
    };
    // Texture sides go up to the next power of two: 100 becomes 128 and 60 becomes 64, while 256
    // and 16 stay as they are.
    for (Case c : {Case{64, 64, 64, 64}, Case{100, 60, 128, 64}, Case{256, 16, 256, 16}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        start(1024, 768);
        startUp({{"stick", {c.width, c.height}}});
        const Sprite* sprite = spriteTable.slots[1];
        ASSERT_NE(sprite, nullptr);
        // imageInfo keeps the size of the file, not that of the texture, and the quad is built
        // from it.
        EXPECT_EQ(sprite->imageInfo.width, c.width);
        EXPECT_EQ(sprite->imageInfo.height, c.height);
        RecordedTexture texture = recordedTexture(sprite->texture);
        EXPECT_EQ(texture.width, c.textureWidth);
        EXPECT_EQ(texture.height, c.textureHeight);
        EXPECT_EQ(texture.mipLevels, 0u); // the full chain
        EXPECT_STREQ(spriteTable.path, "stick.png");

        // The quad is centred on the origin, so that a sprite turns about its middle. The 100x60
        // picture gives corners at 50 and 30 on either side, not at 64 and 32 as its texture
        // would.
        float hw = float(c.width) / 2, hh = float(c.height) / 2;
        std::vector<TexturedVertex> quad = vertexBufferContents(sprite->vertexBuffer);
        ASSERT_EQ(quad.size(), 4u);
        const TexturedVertex expected[4] = {
            {hw, hh, 0, 1, 0}, {hw, -hh, 0, 1, 1}, {-hw, hh, 0, 0, 0}, {-hw, -hh, 0, 0, 1}};
        expectQuad(quad, expected);
    }
}

TEST_F(RendererTest, SpriteLoadFailuresNameTheSpriteAndLeaveNothingStale) {
    struct Case {
        const char* name;
        const char* failing; // the graphics operation that fails, or null
        bool listed;         // the settings name a file for it
        bool fileExists;
    };
    const Case cases[] = {
        {"ball", nullptr, false, false}, // no row, no file in the settings
        {"ball", nullptr, true, false},  // the file cannot be read
        {"spring", "createVertexBuffer", true, true},
        {"stick", "lockVertexBuffer", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.failing ? c.failing : ""));
        start(1024, 768);
        createGraphicsDevice();
        if (c.listed) {
            scriptedSettings.spriteFiles[c.name] = "picture.png";
        }
        applyScriptedSettings();
        if (c.fileExists) {
            addRecordedPicture("picture.png", 32, 32);
        }
        // Set only once the device exists, because its creation makes and locks a vertex buffer of
        // its own and the failure would strike there.
        if (c.failing) {
            failGraphicsOperation(c.failing);
        }
        EXPECT_THROW(loadSprite(spriteTable, 3, c.name), FatalReport);
        // All four failures give the same message, which names the sprite and not its file, and
        // ends in a newline.
        EXPECT_EQ(lastFatal.message, "Cannot load sprite \"" + std::string(c.name) + "\".\n");
        if (c.listed) {
            ASSERT_NE(spriteTable.slots[3], nullptr); // the record stays in its slot
            // The texture is loaded before the vertex buffer is made. When the buffer fails, the
            // record therefore still holds a live texture, which releaseGraphics has to find
            // through the slot; when the file cannot be read, the reference is null.
            EXPECT_EQ(spriteTable.slots[3]->texture != nullptr, c.fileExists);
        }
        releaseGraphics();
        EXPECT_FALSE(anyDeadRelease());
        EXPECT_EQ(liveGraphicsObjects(), 0);
    }
}

TEST_F(RendererTest, SpriteWorldIsScalingThenRotationThenTranslation) {
    startUp();
    struct Case {
        float x, y, angle, scaleX, scaleY;
        Vector3 topRight; // where the quad's corner (32, 32) lands
    };
    const float quarter = float(M_PI / 2);
    // The fourth case shows the order. Scaling takes (32, 32) to (64, 32), the quarter turn takes
    // that to (-32, 64), and adding (100, 200) gives (68, 264). Turning before scaling would give
    // (-32, 32), then (-64, 32), and end at (36, 232). In the last case (32, 16) turns to (-32,
    // -16) and lands at (-37, -9).
    const Case cases[] = {
        {100, 200, 0, 1, 1, {132, 232, 0}},
        {100, 200, 0, 0.5f, 1, {116, 232, 0}},   // 32 units across
        {100, 200, quarter, 1, 1, {68, 232, 0}}, // counter-clockwise on screen
        {100, 200, quarter, 2, 1, {68, 264, 0}}, // stretched along its own x first
        {-5, 7, float(M_PI), 1, 0.5f, {-37, -9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " " + std::to_string(c.scaleX));
        // Clears the recorded draws along with the calls, so that the only draw left is the one of
        // this case.
        clearRecordedGraphicsCalls();
        drawSprite(renderer.device, spriteTable.slots[1], c.x, c.y, 0.0f, c.angle, c.scaleX,
                   c.scaleY);
        ASSERT_EQ(recordedDraws().size(), 1u);
        const RecordedDraw& draw = recordedDraws()[0];
        expectSpriteDraw(draw, spriteTable.slots[1]);
        const Matrix& world = transformOf(draw.state, TransformKind::world);
        expectNear(transformPoint({32, 32, 0}, world), c.topRight.x, c.topRight.y);
        // Scaling and rotation leave the origin in place, so the quad's centre lands on the given
        // position only if the translation comes last.
        expectNear(transformPoint({0, 0, 0}, world), c.x, c.y);
    }
}

TEST_F(RendererTest, EveryEntryOfTheBodyListIsDrawnInOrderUnlessItsSlotIsEmpty) {
    startUp({{"ball", {64, 64}}, {"woodcircle", {32, 32}}});
    addBody(0, 0, 10, 10);   // kind 0 draws nothing
    addBody(1, 2, 20, 20);   // woodcircle
    addBody(2, 7, 30, 30);   // a slot never loaded
    addBody(200, 1, 40, 40); // behind empty entries, beyond count
    addBody(255, 2, 50, 50);
    // Five bodies were added, so entries 200 and 255 lie beyond count. Drawing them means walking
    // the entries themselves, without stopping at count or at the first empty one.
    ASSERT_LT(world.bodyList->count, 200);

    clearRecordedGraphicsCalls();
    drawBodies(world.bodyList);
    std::vector<const RecordedCall*> worlds = callsNamed("setTransform world");
    std::vector<const RecordedCall*> textures = callsNamed("setTexture");
    // Of the five bodies, those of kind 0 and kind 7 find no sprite, which leaves three draws.
    ASSERT_EQ(worlds.size(), 3u);
    ASSERT_EQ(textures.size(), 3u);
    // Each body has the same x and y, so one number tells which body was drawn and in what order.
    const float expectedX[] = {20, 40, 50};
    const Sprite* expectedSprite[] = {spriteTable.slots[2], spriteTable.slots[1],
                                      spriteTable.slots[2]};
    for (int i = 0; i < 3; ++i) {
        Vector3 centre = transformPoint({0, 0, 0}, worlds[i]->matrix);
        expectNear(centre, expectedX[i], expectedX[i], 0.0f); // z = 0, not the body's
        EXPECT_EQ(textures[i]->object, expectedSprite[i]->texture) << i;
    }
}

TEST_F(RendererTest, FrameDrawsBackgroundThenBodiesAndPresents) {
    startUp();
    addBody(0, 1, 100, 100);
    clearRecordedGraphicsCalls();
    renderFrame();
    Texts texts = recordedGraphicsTexts();
    // The device's state is asked for before the scene begins, so a lost device can be dealt with
    // first.
    EXPECT_EQ(slice(texts, 0, 2), (Texts{"testCooperativeLevel", "beginScene"}));
    EXPECT_EQ(slice(texts, texts.size() - 2, 2), (Texts{"endScene", "present"}));

    const std::vector<RecordedDraw>& draws = recordedDraws();
    ASSERT_EQ(draws.size(), 2u);
    // The background first, its quad where the world puts the window.
    const RecordedDrawState& background = draws[0].state;
    EXPECT_EQ(background.texture, renderer.backgroundTexture);
    EXPECT_EQ(background.stream, renderer.backgroundVertexBuffer);
    EXPECT_EQ(background.stride, 20u);
    // The background's vertices are already in window coordinates, so its world matrix has to
    // leave a point where it is.
    expectNear(transformPoint({7, 9, 0}, transformOf(background, TransformKind::world)), 7, 9);
    // Then the body's sprite, blended with its alpha.
    expectSpriteDraw(draws[1], spriteTable.slots[1]);
    expectNear(transformPoint({0, 0, 0}, transformOf(draws[1].state, TransformKind::world)), 100,
               100);
    for (const RecordedDraw& draw : draws) {
        EXPECT_EQ(draw.startVertex, 0u);
        EXPECT_EQ(draw.triangleCount, 2u);
        // Device creation places the camera at x = 1024. A result of (0, 0, 350) shows that the
        // frame has moved it to the window's centre, and that both draws use it.
        expectNear(transformPoint({512, 384, 0}, transformOf(draw.state, TransformKind::view)), 0,
                   0, 350);
    }
}

TEST_F(RendererTest, FailedBeginSceneSkipsTheFrameAndTheNextStartsOver) {
    startUp();
    // The failure strikes once, so the second frame below finds a working beginScene.
    failGraphicsOperation("beginScene");
    clearRecordedGraphicsCalls();
    renderFrame();
    // Nothing may follow the failed call: no draw, no endScene for a scene that never began, and
    // no present.
    EXPECT_EQ(recordedGraphicsTexts(), (Texts{"testCooperativeLevel", "beginScene"}));
    clearRecordedGraphicsCalls();
    renderFrame();
    Texts next = recordedGraphicsTexts();
    EXPECT_EQ(slice(next, 0, 2), (Texts{"testCooperativeLevel", "beginScene"}));
    EXPECT_EQ(next.back(), "present");
}

TEST_F(RendererTest, LostDeviceIsResetOncePerFrameUntilTheResetSucceeds) {
    startUp();
    const int failedResets = 3;
    loseGraphicsDevice(failedResets);
    const std::string reset =
        "resetDevice width=0 height=0 count=1 windowed=1 depth=0 lockable=1 retrace";
    // Runs frames 0 to 4: the resets of frames 0, 1 and 2 fail, that of frame 3 succeeds, and
    // frame 4 finds a working device and asks for no reset.
    for (int frame = 0; frame <= failedResets + 1; ++frame) {
        SCOPED_TRACE(frame);
        clearRecordedGraphicsCalls();
        renderFrame();
        Texts texts = recordedGraphicsTexts();
        EXPECT_EQ(countCalls("resetDevice"), frame <= failedResets ? 1 : 0);
        // The frame goes on whether or not the reset worked.
        EXPECT_EQ(texts.back(), "present");
        // The back buffer has to go before the first reset, since Direct3D refuses a reset while a
        // reference to it is held. Later frames have none left to release, so their reset follows
        // the cooperative-level test directly.
        if (frame == 0) {
            EXPECT_EQ(slice(texts, 0, 3), (Texts{"testCooperativeLevel", "releaseSurface", reset}));
        }
        if (frame == failedResets) {
            // The successful reset takes the back buffer and asks again; the
            // draws after it are made in the fixed state once more.
            EXPECT_EQ(slice(texts, 0, 3), (Texts{"testCooperativeLevel", reset, "getBackBuffer"}));
            EXPECT_EQ(countCalls("beginScene"), 1);
            ASSERT_EQ(recordedDraws().size(), 1u); // the background; no bodies
            // A reset wipes the device's states and transforms, so a draw with the right ones
            // proves that they were all set again.
            expectFixedState(recordedDraws()[0].state);
        }
    }
    EXPECT_NE(renderer.backBuffer, nullptr);
    // The back buffer taken after the reset must be a new reference, released once here and not
    // confused with the one given up in frame 0.
    releaseGraphics();
    EXPECT_FALSE(anyDeadRelease());
}

TEST_F(RendererTest, ReleaseGoesSpritesFirstThenBackgroundBackBufferDeviceSystem) {
    startUp({{"ball", {64, 64}}, {"woodcircle", {32, 32}}});
    // Noted before the release, which sets the sprites' own references to null.
    const VertexBuffer* ballQuad = spriteTable.slots[1]->vertexBuffer;
    const Texture* woodTexture = spriteTable.slots[2]->texture;
    clearRecordedGraphicsCalls();
    releaseGraphics();
    // Calls 0 and 1 belong to the ball, 2 and 3 to the woodcircle, 4 and 5 to the background. A
    // sprite gives up its vertex buffer before its texture, the background the other way round.
    // The device goes after everything made from it, and the graphics system last.
    const Texts expected = {"releaseVertexBuffer", "releaseTexture", "releaseVertexBuffer",
                            "releaseTexture",      "releaseTexture", "releaseVertexBuffer",
                            "releaseSurface",      "releaseDevice",  "releaseGraphicsSystem"};
    EXPECT_EQ(recordedGraphicsTexts(), expected);
    const auto& calls = recordedGraphicsCalls();
    EXPECT_EQ(calls[0].object, ballQuad);
    EXPECT_EQ(calls[3].object, woodTexture);
    // Nothing released is still referenced.
    EXPECT_EQ(spriteTable.slots[1]->vertexBuffer, nullptr);
    EXPECT_EQ(spriteTable.slots[2]->texture, nullptr);
    EXPECT_EQ(calls[4].object, renderer.backgroundTexture);
    EXPECT_EQ(liveGraphicsObjects(), 0);
    // Counted since start, so the whole run from start-up to release shows the cursor exactly
    // once.
    EXPECT_EQ(scriptedCursorShows(), 1);
}

} // namespace

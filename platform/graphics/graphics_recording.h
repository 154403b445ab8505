// Test controls of the recording graphics backend (graphics_recording.cpp):
// every call of the graphics service is logged in order, and failures, lost
// devices and picture files are scripted.
#pragma once

#include "platform/graphics/graphics.h"
#include "platform/graphics/graphics_cover.h"

#include <string>
#include <vector>

struct RecordedCall {
    std::string text;   // the operation and its plain arguments
    const void* object; // the buffer, texture, surface etc. it names, or null
    Matrix matrix;      // setTransform
    Material material;  // setMaterial
};

// The device's state when a draw was made: everything that decides what the
// draw puts on screen, whatever order it was set in. A state never set has
// its default (setDefaultState), as on a real device.
struct RecordedDrawState {
    FixedState fixed;
    const VertexBuffer* stream;
    unsigned stride;
    const Texture* texture;
};
struct RecordedDraw {
    RecordedDrawState state;
    unsigned startVertex, triangleCount;
    TexturedVertex corners[4]; // the strip's first four vertices, as they were
};
unsigned stageOf(const RecordedDrawState& state, StageState which);
unsigned samplerOf(const RecordedDrawState& state, SamplerState which);
unsigned renderOf(const RecordedDrawState& state, RenderState which);
const Matrix& transformOf(const RecordedDrawState& state, TransformKind which);
// The draws since the calls were last forgotten, in order.
const std::vector<RecordedDraw>& recordedDraws();
// What the OpenGL backend's cover analysis (graphics_cover.h) decides for the
// draw, made as the frame's first on a back buffer of width x height.
bool coverOfRecordedDraw(const RecordedDraw& draw, int width, int height, FrameCover* cover);

// Called with each call's text as it is logged (null: nobody), so that a test
// can put the graphics calls beside its other records.
void listenToGraphicsCalls(void (*listener)(const std::string& text));

// Forgets the calls, the scripted failures and pictures, and every object,
// and the listener.
void resetGraphicsRecording();
const std::vector<RecordedCall>& recordedGraphicsCalls();
void clearRecordedGraphicsCalls(); // and the draws
// Only the texts, from the first call whose text starts with from (all when empty).
std::vector<std::string> recordedGraphicsTexts(const std::string& from = "");

// The next times calls of the operation (its function name) fail; times < 0:
// every call from now on.
void failGraphicsOperation(const std::string& operation, int times = 1);

// From now on the device reports itself lost; the next failedResets resets
// fail, then a reset succeeds and the device is usable again.
void loseGraphicsDevice(int failedResets);

// A picture file the texture loader can read, with its own size; opaque when
// every pixel of it is.
void addRecordedPicture(const std::string& file, unsigned width, unsigned height,
                        bool opaque = false);

std::vector<TexturedVertex> vertexBufferContents(const VertexBuffer* buffer);
struct RecordedTexture {
    std::string file;
    int width, height; // the padded sides
    unsigned mipLevels;
    int pictureWidth, pictureHeight; // the picture's own sides
    bool opaque;
};
RecordedTexture recordedTexture(const Texture* texture);

// Objects created and not yet released; releasing one twice is logged as
// "release of a dead object".
int liveGraphicsObjects();

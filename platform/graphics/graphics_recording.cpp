// The recording graphics backend: no drawing, only a log of the calls in the
// order they were made and of the state each draw was made in, for tests of
// the render code.
#include "platform/graphics/graphics_recording.h"

#include "platform/graphics/graphics_hooks.h"
#include "platform/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

// Empty because only its address matters, as an identity in the log and among the live objects.
struct GraphicsSystem {};
struct GraphicsDevice {
    RecordedDrawState state;
};
struct GraphicsSurface {};
struct VertexBuffer {
    std::vector<unsigned char> bytes;
};
struct Texture {
    RecordedTexture description;
};

namespace {

// All that the backend knows, apart from the state held in the objects themselves. The vectors of
// unique_ptr own each object until resetGraphicsRecording, even after its release, which only
// takes the address out of live. So no new object can get a released one's address in the
// meantime, and a second release is reliably told from a first.
struct Recording {
    std::vector<RecordedCall> calls;
    std::vector<RecordedDraw> draws;
    // How many more calls fail, by operation name: a positive count runs down to 0, 0 fails
    // nothing, and a negative one is never used up.
    std::map<std::string, int> failures;
    std::map<std::string, PictureInfo> pictures;
    std::set<std::string> opaquePictures;
    std::string textureProblem; // of the last failed createTextureFromFile
    std::vector<std::unique_ptr<GraphicsSystem>> systems;
    std::vector<std::unique_ptr<GraphicsDevice>> devices;
    std::vector<std::unique_ptr<GraphicsSurface>> surfaces;
    std::vector<std::unique_ptr<VertexBuffer>> buffers;
    std::vector<std::unique_ptr<Texture>> textures;
    std::set<const void*> live;
    bool lost = false;
    // Counts only while lost is set: above 0 the device reports lost, at 0 it reports that it can
    // be reset.
    int failedResetsLeft = 0;
    GraphicsDevice* current = nullptr;
    PresentHook presentHook = nullptr;
    void (*listener)(const std::string&) = nullptr;
};

Recording& recording() {
    static Recording instance;
    return instance;
}

// The state a call sets; a call without a device (a test's probe) sets a
// state no draw reads.
RecordedDrawState& stateOf(GraphicsDevice* device) {
    static RecordedDrawState nowhere;
    return device ? device->state : nowhere;
}

RecordedDrawState defaultState() {
    RecordedDrawState state{};
    setDefaultState(&state.fixed);
    return state;
}

// The entry is stored before the listener runs, so a listener that looks finds the call in the
// log. Callers use the returned reference to add a matrix or material afterwards, which the
// listener therefore does not see yet. The reference holds only until the next call is logged, as
// the vector may move its entries.
RecordedCall& record(const std::string& text, const void* object = nullptr) {
    RecordedCall call{};
    call.text = text;
    call.object = object;
    recording().calls.push_back(call);
    if (recording().listener) {
        recording().listener(text);
    }
    return recording().calls.back();
}

// Consumes one scripted failure of the operation, if any is left.
bool scriptedFailure(const std::string& operation) {
    auto found = recording().failures.find(operation);
    if (found == recording().failures.end() || found->second == 0) {
        return false;
    }
    // With a count of 2 the next two calls fail and the third finds 0 and goes through; -1 is left
    // as it is and fails them all.
    if (found->second > 0) {
        --found->second;
    }
    return true;
}

// Creates an object, owned by the given vector and marked live. Growing the vector moves the
// unique_ptrs and not the objects, so pointers handed out earlier stay valid. make_unique
// value-initialises, so plain members start at zero.
template <typename Object> Object* keep(std::vector<std::unique_ptr<Object>>& owner) {
    owner.push_back(std::make_unique<Object>());
    recording().live.insert(owner.back().get());
    return owner.back().get();
}

void release(const char* operation, const void* object) {
    // The pointer is only compared, never followed. Null and pointers this backend did not hand
    // out are not in the set either, so releasing them is logged as a dead object too.
    if (recording().live.erase(object) == 0) {
        record(std::string(operation) + " release of a dead object", object);
        return;
    }
    record(operation, object);
}

std::string describe(const PresentParameters& p) {
    // Room enough: the fixed text with the longer interval name is 58 characters, and six 32-bit
    // ints of up to 11 characters bring it to 124.
    char text[160];
    std::snprintf(text, sizeof text,
                  "width=%d height=%d count=%d windowed=%d depth=%d lockable=%d %s",
                  p.backBufferWidth, p.backBufferHeight, p.backBufferCount, int(p.windowed),
                  int(p.depthBuffer), int(p.lockableBackBuffer),
                  p.interval == PresentInterval::retrace ? "retrace" : "immediate");
    return text;
}

std::string withValue(const char* operation, const char* state, unsigned value) {
    return std::string(operation) + " " + state + " " + std::to_string(value);
}

// The tables in these overloads are indexed by the enum's value without a range check. Their order
// has to follow the enum's, and a new enumerator needs its name here, or the log names the wrong
// state or the read goes past the table.
const char* nameOf(StageState state) {
    static const char* const names[] = {"colorOperation", "colorArgument1", "colorArgument2",
                                        "alphaOperation", "alphaArgument1", "alphaArgument2"};
    return names[unsigned(state)];
}

const char* nameOf(SamplerState state) {
    static const char* const names[] = {"minFilter", "magFilter", "mipFilter", "addressU",
                                        "addressV"};
    return names[unsigned(state)];
}

const char* nameOf(RenderState state) {
    static const char* const names[] = {"lighting",         "ambient",     "cullMode",
                                        "alphaBlendEnable", "sourceBlend", "destinationBlend"};
    return names[unsigned(state)];
}

const char* nameOf(TransformKind kind) {
    static const char* const names[] = {"world", "view", "projection"};
    return names[unsigned(kind)];
}

} // namespace

// --- test controls ---

void resetGraphicsRecording() {
    // Destroys every object as well, so no device, buffer or texture pointer obtained before may
    // be used afterwards. The present hook and the lost state go with the rest.
    recording() = Recording{};
}

const std::vector<RecordedCall>& recordedGraphicsCalls() {
    return recording().calls;
}

void listenToGraphicsCalls(void (*listener)(const std::string& text)) {
    recording().listener = listener;
}

void clearRecordedGraphicsCalls() {
    // Objects, device states, scripted failures and pictures stay, so a test can set up, clear the
    // log and then look only at what follows.
    recording().calls.clear();
    recording().draws.clear();
}

const std::vector<RecordedDraw>& recordedDraws() {
    return recording().draws;
}

unsigned stageOf(const RecordedDrawState& state, StageState which) {
    return state.fixed.stage[unsigned(which)];
}
unsigned samplerOf(const RecordedDrawState& state, SamplerState which) {
    return state.fixed.sampler[unsigned(which)];
}
unsigned renderOf(const RecordedDrawState& state, RenderState which) {
    return state.fixed.render[unsigned(which)];
}
const Matrix& transformOf(const RecordedDrawState& state, TransformKind which) {
    return state.fixed.transforms[unsigned(which)];
}

bool coverOfRecordedDraw(const RecordedDraw& recorded, int width, int height, FrameCover* cover) {
    CoverDraw draw{};
    draw.state = &recorded.state.fixed;
    std::copy(std::begin(recorded.corners), std::end(recorded.corners), std::begin(draw.corners));
    draw.triangleCount = recorded.triangleCount;
    // Declared outside the if because draw.texture points to it until coverOfDraw has returned.
    CoverTexture texture{};
    if (const Texture* recordedTexture = recorded.state.texture) {
        const RecordedTexture& t = recordedTexture->description;
        int levels = 1;
        if (t.mipLevels != 1) { // 0: the whole chain, down to one texel
            // The longer side decides: 256 x 64 takes eight halvings to reach 1, which makes 9
            // levels with the top one.
            for (int side = std::max(t.width, t.height); side > 1; side /= 2) {
                ++levels;
            }
        }
        // Only the picture's own area can be opaque, not its padding: an opaque 100 x 60 picture
        // in a 128 x 64 texture passes 100 x 60, and one with alpha passes 0 x 0.
        texture = {levels, t.width, t.height, t.opaque ? t.pictureWidth : 0,
                   t.opaque ? t.pictureHeight : 0};
        draw.texture = &texture;
    }
    draw.width = width;
    draw.height = height;
    return coverOfDraw(draw, cover);
}

std::vector<std::string> recordedGraphicsTexts(const std::string& from) {
    std::vector<std::string> texts;
    bool started = from.empty();
    for (const RecordedCall& call : recording().calls) {
        // Compares only the beginning of the text, and a text shorter than from simply does not
        // match. Once one call has matched, all later ones are taken whatever they say: from
        // "beginScene" the calls beginScene, setTexture, present are returned whole.
        started = started || call.text.compare(0, from.size(), from) == 0;
        if (started) {
            texts.push_back(call.text);
        }
    }
    return texts;
}

void failGraphicsOperation(const std::string& operation, int times) {
    // Replaces a count left from before and does not add to it. The name must be one that an
    // operation passes to scriptedFailure; endScene, for instance, never asks, so a failure set
    // for it has no effect.
    recording().failures[operation] = times;
}

void loseGraphicsDevice(int failedResets) {
    // With failedResets 2, testCooperativeLevel answers lost until two resets have failed, then
    // notReset, and the third reset can succeed. With 0 it answers notReset at once.
    recording().lost = true;
    recording().failedResetsLeft = failedResets;
}

void addRecordedPicture(const std::string& file, unsigned width, unsigned height, bool opaque) {
    recording().pictures[file] = PictureInfo{width, height};
    if (opaque) {
        recording().opaquePictures.insert(file);
    } else {
        // Needed when a file is added again without being opaque, or the mark from the first time
        // would remain.
        recording().opaquePictures.erase(file);
    }
}

std::vector<TexturedVertex> vertexBufferContents(const VertexBuffer* buffer) {
    // Takes the bytes as vertices packed without gaps, whatever stride they are drawn with; a
    // remainder too short for a whole vertex is dropped by the division.
    std::vector<TexturedVertex> vertices(buffer->bytes.size() / sizeof(TexturedVertex));
    if (!vertices.empty()) {
        std::memcpy(vertices.data(), buffer->bytes.data(),
                    vertices.size() * sizeof(TexturedVertex));
    }
    return vertices;
}

RecordedTexture recordedTexture(const Texture* texture) {
    return texture->description;
}

int liveGraphicsObjects() {
    return int(recording().live.size());
}

// --- the graphics service ---

GraphicsSystem* createGraphicsSystem() {
    record("createGraphicsSystem");
    // The failure is looked up after the call is logged, here and in the operations below, so a
    // failed call appears in the log like any other.
    if (scriptedFailure("createGraphicsSystem")) {
        return nullptr;
    }
    return keep(recording().systems);
}

bool createDevice(GraphicsSystem* system, WindowHandle window, const PresentParameters& parameters,
                  GraphicsDevice** device) {
    (void)system;
    record("createDevice " + describe(parameters), window);
    if (scriptedFailure("createDevice")) {
        return false;
    }
    *device = keep(recording().devices);
    (*device)->state = defaultState();
    // The newest device replaces an older one as current, even if the older one is still live.
    recording().current = *device;
    return true;
}

const char* graphicsDeviceProblem() {
    return "";
}

bool getBackBuffer(GraphicsDevice* device, GraphicsSurface** surface) {
    record("getBackBuffer", device);
    if (scriptedFailure("getBackBuffer")) {
        return false;
    }
    *surface = keep(recording().surfaces);
    return true;
}

DeviceState testCooperativeLevel(GraphicsDevice* device) {
    record("testCooperativeLevel", device);
    if (recording().lost) {
        return recording().failedResetsLeft > 0 ? DeviceState::lost : DeviceState::notReset;
    }
    return DeviceState::usable;
}

bool resetDevice(GraphicsDevice* device, const PresentParameters& parameters) {
    record("resetDevice " + describe(parameters), device);
    // Resets that fail for the lost device do not touch the scripted count. After
    // loseGraphicsDevice(1) and failGraphicsOperation("resetDevice", 1) the first reset fails
    // here, the second at the scripted failure, and the third succeeds. Until then lost stays set.
    if (recording().lost && recording().failedResetsLeft > 0) {
        --recording().failedResetsLeft;
        return false;
    }
    if (scriptedFailure("resetDevice")) {
        return false;
    }
    recording().lost = false;
    // A reset leaves the device at its defaults (graphics.h): what a draw
    // after it sees is only what was set again.
    device->state = defaultState();
    return true;
}

void setStageState(GraphicsDevice* device, StageState state, unsigned value) {
    stateOf(device).fixed.stage[unsigned(state)] = value;
    record(withValue("setStageState", nameOf(state), value));
}

void setSamplerState(GraphicsDevice* device, SamplerState state, unsigned value) {
    stateOf(device).fixed.sampler[unsigned(state)] = value;
    record(withValue("setSamplerState", nameOf(state), value));
}

void setRenderState(GraphicsDevice* device, RenderState state, unsigned value) {
    stateOf(device).fixed.render[unsigned(state)] = value;
    record(withValue("setRenderState", nameOf(state), value));
}

void setTransform(GraphicsDevice* device, TransformKind kind, const Matrix& matrix) {
    stateOf(device).fixed.transforms[unsigned(kind)] = matrix;
    // The log text names only the kind, so the matrix itself is put into the entry just made.
    record(std::string("setTransform ") + nameOf(kind)).matrix = matrix;
}

void setMaterial(GraphicsDevice* device, const Material& material) {
    stateOf(device).fixed.material = material;
    record("setMaterial").material = material;
}

bool createVertexBuffer(GraphicsDevice*, unsigned length, VertexBuffer** buffer) {
    record("createVertexBuffer " + std::to_string(length));
    if (scriptedFailure("createVertexBuffer")) {
        return false;
    }
    *buffer = keep(recording().buffers);
    (*buffer)->bytes.assign(length, 0);
    return true;
}

// Hands out the buffer's own bytes, so writes take effect at once and unlocking only logs. The
// pointer stays good after the unlock too, since the bytes are not resized once the buffer is
// created.
bool lockVertexBuffer(VertexBuffer* buffer, void** contents) {
    record("lockVertexBuffer", buffer);
    if (scriptedFailure("lockVertexBuffer")) {
        return false;
    }
    *contents = buffer->bytes.data();
    return true;
}

void unlockVertexBuffer(VertexBuffer* buffer) {
    record("unlockVertexBuffer", buffer);
}

bool createTextureFromFile(GraphicsDevice*, const char* file, unsigned mipLevels, PictureInfo* info,
                           Texture** texture) {
    record("createTextureFromFile " + std::string(file ? file : "(null)") +
           " mips=" + std::to_string(mipLevels));
    auto picture = file ? recording().pictures.find(file) : recording().pictures.end();
    if (picture == recording().pictures.end()) {
        recording().textureProblem = "no such file";
        return false;
    }
    // A file that was never added has returned above, so it does not use up a scripted failure.
    if (scriptedFailure("createTextureFromFile")) {
        recording().textureProblem = "cannot be decoded: a failure the test asked for";
        return false;
    }
    *texture = keep(recording().textures);
    // These are the picture's own sides, which info receives as well; the description also keeps
    // the padded ones. Whether it is opaque is settled at loading, so adding the picture again
    // later does not change this texture.
    const int width = int(picture->second.width), height = int(picture->second.height);
    (*texture)->description = {file,
                               roundUpToPowerOfTwo(width),
                               roundUpToPowerOfTwo(height),
                               mipLevels,
                               width,
                               height,
                               recording().opaquePictures.count(file) > 0};
    if (info) {
        *info = picture->second;
    }
    return true;
}

// Keeps the text of the last failure even after a later load succeeds. The pointer is good only
// until the next failed load or a reset of the recording.
const char* textureFileProblem() {
    return recording().textureProblem.c_str();
}

void setStreamSource(GraphicsDevice* device, VertexBuffer* buffer, unsigned stride) {
    stateOf(device).stream = buffer;
    stateOf(device).stride = stride;
    record("setStreamSource stride=" + std::to_string(stride), buffer);
}

void setTexture(GraphicsDevice* device, Texture* texture) {
    stateOf(device).texture = texture;
    record("setTexture", texture);
}

void drawTriangleStrip(GraphicsDevice* device, unsigned startVertex, unsigned triangleCount) {
    // Copies the state, so setters called later do not alter the logged draw. The copy still
    // points to the live buffer and texture, which is why the corners are copied separately: the
    // buffer may be refilled before a test looks.
    RecordedDraw draw{stateOf(device), startVertex, triangleCount, {}};
    const VertexBuffer* stream = draw.state.stream;
    const std::size_t stride = draw.state.stride;
    // Without a buffer, or with a stride shorter than a vertex, the corners stay zero. So does a
    // corner that would reach past the buffer's end, while those that fit are still copied. With
    // startVertex 4 the second corner is read from byte 5 * stride.
    for (std::size_t i = 0; stream && stride >= sizeof(TexturedVertex) && i < 4; ++i) {
        std::size_t at = (startVertex + i) * stride;
        if (at + sizeof(TexturedVertex) <= stream->bytes.size()) {
            std::memcpy(&draw.corners[i], stream->bytes.data() + at, sizeof draw.corners[i]);
        }
    }
    recording().draws.push_back(draw);
    record("drawTriangleStrip " + std::to_string(startVertex) + " " +
           std::to_string(triangleCount));
}

bool beginScene(GraphicsDevice* device) {
    record("beginScene", device);
    return !scriptedFailure("beginScene");
}

void endScene(GraphicsDevice* device) {
    record("endScene", device);
}

bool present(GraphicsDevice* device) {
    record("present", device);
    // The hook runs after the call is logged and before a scripted failure is looked up, so it is
    // called for a present that fails as well.
    if (recording().presentHook) {
        recording().presentHook(device);
    }
    return !scriptedFailure("present");
}

void releaseTexture(Texture* texture) {
    release("releaseTexture", texture);
}

void releaseVertexBuffer(VertexBuffer* buffer) {
    release("releaseVertexBuffer", buffer);
}

void releaseSurface(GraphicsSurface* surface) {
    release("releaseSurface", surface);
}

void releaseDevice(GraphicsDevice* device) {
    // Releasing an older device leaves the newer one current; an earlier device does not become
    // current again.
    if (recording().current == device) {
        recording().current = nullptr;
    }
    release("releaseDevice", device);
}

void releaseGraphicsSystem(GraphicsSystem* system) {
    release("releaseGraphicsSystem", system);
}

// --- capture extensions ---

GraphicsDevice* currentGraphicsDevice() {
    return recording().current;
}

// The recording backend has no window and so no back buffer: it is 0 x 0,
// and reading it gives nothing.
void backBufferSize(GraphicsDevice*, int* width, int* height) {
    *width = 0;
    *height = 0;
}

bool readBackBuffer(GraphicsDevice*, unsigned char*, int width, int height) {
    // Succeeds only for the size that backBufferSize reports, and then there is no pixel to write,
    // so the target is left untouched.
    return width == 0 && height == 0;
}

void setPresentHook(PresentHook hook) {
    recording().presentHook = hook;
}

// This and the four switches below steer real drawing and pacing, which do not happen here. They
// are accepted so that callers need not tell the backends apart, and they are not logged.
void setPresentPacing(bool) {}

void setCoverAnalysis(bool) {}

void setStretchedCopies(bool) {}

void setKeptWindowBuffer(bool) {}

void setRefreshRateOverride(double) {}

double pacedRefreshRate(GraphicsDevice*) {
    return 0;
}

long carriedPixelCount(GraphicsDevice*) {
    return 0;
}

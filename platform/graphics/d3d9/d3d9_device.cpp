// The Direct3D 9 graphics backend: the device on the window of the window
// service's Win32 backend, the fixed-function pipeline with the service's
// state numbers passed as they are (they are Direct3D's own), managed
// vertex buffers and textures, so that a reset re-creates nothing.
#include "platform/graphics/d3d9/d3d9_device.h"
#include "platform/graphics/d3d9/d3d9_hooks.h"
#include "platform/window/window_win32.h"

#include <cstdio>
#include <cstring>

// The device created last, or null once it is released. releaseVertexBuffer and releaseTexture are
// handed no device, so they use this to find the bindings they must clear.
GraphicsDevice* liveDevice = nullptr;

namespace {

// sendProjection and setTransform reinterpret a Matrix as a D3DMATRIX, so a difference in size
// would make Direct3D read the wrong bytes.
static_assert(sizeof(Matrix) == sizeof(D3DMATRIX), "a matrix is Direct3D's, row for row");
// The service's state values are Direct3D's own and are passed unchanged.
constexpr bool same(unsigned ours, unsigned direct3d) {
    return ours == direct3d;
}
static_assert(same(operationModulate, D3DTOP_MODULATE) &&
                  same(operationSelectArgument1, D3DTOP_SELECTARG1) &&
                  same(operationSelectArgument2, D3DTOP_SELECTARG2),
              "stage operations are Direct3D's");
static_assert(same(argumentDiffuse, D3DTA_DIFFUSE) && same(argumentTexture, D3DTA_TEXTURE),
              "stage arguments are Direct3D's");
static_assert(same(filterNone, D3DTEXF_NONE) && same(filterPoint, D3DTEXF_POINT) &&
                  same(filterLinear, D3DTEXF_LINEAR),
              "filters are Direct3D's");
static_assert(same(addressWrap, D3DTADDRESS_WRAP) && same(addressMirror, D3DTADDRESS_MIRROR) &&
                  same(addressClamp, D3DTADDRESS_CLAMP),
              "addressing is Direct3D's");
static_assert(same(cullNone, D3DCULL_NONE) && same(cullClockwise, D3DCULL_CW) &&
                  same(cullCounterClockwise, D3DCULL_CCW),
              "cull modes are Direct3D's");
static_assert(same(blendZero, D3DBLEND_ZERO) && same(blendOne, D3DBLEND_ONE) &&
                  same(blendSourceAlpha, D3DBLEND_SRCALPHA) &&
                  same(blendInverseSourceAlpha, D3DBLEND_INVSRCALPHA),
              "blend factors are Direct3D's");

constexpr DWORD texturedVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1; // 0x102, TexturedVertex

// setStageState indexes this table with the number of the StageState, so the order here must
// follow that enumeration. A swapped pair would still compile and send values to the wrong state.
// The sampler, render state and transform tables below depend on their enumerations in the same
// way.
constexpr D3DTEXTURESTAGESTATETYPE stageStates[] = {D3DTSS_COLOROP,   D3DTSS_COLORARG1,
                                                    D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
                                                    D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
constexpr D3DSAMPLERSTATETYPE samplerStates[] = {
    D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER, D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV};
constexpr D3DRENDERSTATETYPE renderStates[] = {D3DRS_LIGHTING, D3DRS_AMBIENT,
                                               D3DRS_CULLMODE, D3DRS_ALPHABLENDENABLE,
                                               D3DRS_SRCBLEND, D3DRS_DESTBLEND};
// The projection entry is not used for sending: setTransform hands that kind to sendProjection
// before it reads the table.
constexpr D3DTRANSFORMSTATETYPE transformKinds[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};

// Cleared at the start of createDevice and filled when the device or its back buffer fails. The
// pointer from graphicsDeviceProblem is therefore good only until the next createDevice.
std::string deviceProblem;

// Direct3D's names of the results a device creation meets.
const char* resultName(HRESULT result) {
    switch (result) {
    case D3DERR_NOTAVAILABLE:
        return "D3DERR_NOTAVAILABLE";
    case D3DERR_INVALIDCALL:
        return "D3DERR_INVALIDCALL";
    case D3DERR_OUTOFVIDEOMEMORY:
        return "D3DERR_OUTOFVIDEOMEMORY";
    case D3DERR_DEVICELOST:
        return "D3DERR_DEVICELOST";
    case E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
    default:
        // describeResult then prints the number alone.
        return nullptr;
    }
}

std::string adapterName(IDirect3D9* direct3d) {
    D3DADAPTER_IDENTIFIER9 identifier{};
    // The name only completes an error message, so a failed query yields a phrase that fits the
    // sentence instead of a second error.
    if (FAILED(direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) {
        return "an adapter that does not name itself";
    }
    return std::string("\"") + identifier.Description + "\"";
}

D3DPRESENT_PARAMETERS presentationOf(const PresentParameters& parameters) {
    D3DPRESENT_PARAMETERS made{};
    made.BackBufferWidth = UINT(parameters.backBufferWidth); // 0: the client area's
    made.BackBufferHeight = UINT(parameters.backBufferHeight);
    made.BackBufferFormat = D3DFMT_UNKNOWN; // the display's
    made.BackBufferCount = UINT(parameters.backBufferCount);
    made.MultiSampleType = D3DMULTISAMPLE_NONE;
    made.MultiSampleQuality = 0;
    // A copy leaves the back buffer as it was: nothing clears it between frames.
    made.SwapEffect = D3DSWAPEFFECT_COPY;
    made.hDeviceWindow = nullptr; // the focus window
    made.Windowed = parameters.windowed;
    made.EnableAutoDepthStencil = parameters.depthBuffer;
    made.AutoDepthStencilFormat = parameters.depthBuffer ? D3DFMT_D16 : D3DFMT_UNKNOWN;
    made.Flags = parameters.lockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    made.FullScreen_RefreshRateInHz = 0;
    // The default interval waits for the display's retrace; the immediate one presents without
    // waiting.
    made.PresentationInterval = parameters.interval == PresentInterval::retrace
                                    ? D3DPRESENT_INTERVAL_DEFAULT
                                    : D3DPRESENT_INTERVAL_IMMEDIATE;
    return made;
}

// The back buffer's size, which the half-pixel shift of the projection needs.
bool measureBackBuffer(GraphicsDevice* device) {
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(device->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        return false;
    }
    D3DSURFACE_DESC description{};
    surface->GetDesc(&description);
    // GetBackBuffer added a reference. Kept, it would make every later Reset fail.
    surface->Release();
    device->width = int(description.Width);
    device->height = int(description.Height);
    // A size of zero is refused because sendProjection divides by both numbers.
    return device->width > 0 && device->height > 0;
}

// Direct3D 9 puts pixel centres where OpenGL puts pixel corners: without a
// shift of half a pixel left and up every picture would land half a pixel
// off the other backends', and its linear filtering would blur it.
void sendProjection(GraphicsDevice* device) {
    Matrix shift, shifted;
    // The range from -1 to 1 spans the whole back buffer, so half a pixel is 1 / width: 0.00125 at
    // 800 pixels. The y axis points up here, so the shift up is positive.
    matrixTranslation(&shift, -1.0f / float(device->width), 1.0f / float(device->height), 0.0f);
    // The recorded projection stays unshifted and the shift goes only into the matrix sent;
    // storing the shifted one would add another half pixel whenever it was sent again.
    matrixMultiply(&shifted, device->state.transforms[unsigned(TransformKind::projection)], shift);
    device->device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(&shifted));
}

D3DCOLORVALUE colourValue(const Colour& colour) {
    return {colour.r, colour.g, colour.b, colour.a};
}

} // namespace

std::string describeResult(HRESULT result) {
    char hex[16];
    // The cast keeps a failure, which is a negative HRESULT, at eight digits: E_OUTOFMEMORY
    // becomes 0x8007000E, followed by its name in brackets.
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(result));
    const char* name = resultName(result);
    return name ? std::string(hex) + " (" + name + ")" : std::string(hex);
}

GraphicsSystem* createGraphicsSystem() {
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    // Null when Direct3D 9 cannot be started; createDevice accepts that null and returns false.
    return direct3d ? new GraphicsSystem{direct3d} : nullptr;
}

void releaseGraphicsSystem(GraphicsSystem* system) {
    if (system) {
        system->direct3d->Release();
    }
    delete system;
}

const char* graphicsDeviceProblem() {
    return deviceProblem.c_str();
}

bool createDevice(GraphicsSystem* system, WindowHandle window, const PresentParameters& parameters,
                  GraphicsDevice** result) {
    deviceProblem.clear();
    // A missing system or window returns false with the problem text left empty, since Direct3D
    // was never asked.
    HWND focus = window ? hwndOf(window) : nullptr;
    if (!system || !focus) {
        return false;
    }
    auto* device = new GraphicsDevice{};
    device->system = system;
    // Kept as requested, zeros included, so that a reset in a window takes the client area's size
    // at that moment and not the size found at creation.
    device->parameters = presentationOf(parameters);
    D3DPRESENT_PARAMETERS given = device->parameters; // CreateDevice fills in what was 0
    // Hardware vertex processing is the only mode tried; an adapter that cannot do it fails here
    // and is named in the problem text.
    const HRESULT made = system->direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, focus,
                                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &given,
                                                        &device->device);
    if (FAILED(made)) {
        deviceProblem = "IDirect3D9::CreateDevice failed with " + describeResult(made) + " on " +
                        adapterName(system->direct3d);
        delete device;
        return false;
    }
    if (!measureBackBuffer(device)) {
        deviceProblem = "the device's back buffer has no size on " + adapterName(system->direct3d);
        device->device->Release();
        delete device;
        return false;
    }
    device->interval = parameters.interval;
    setDefaultState(&device->state);
    choosePacing(device);
    // Only a complete device becomes the live one, and the caller's pointer is written only now,
    // so a failure above leaves both as they were.
    liveDevice = device;
    *result = device;
    return true;
}

void releaseDevice(GraphicsDevice* device) {
    // Without this, a buffer or texture released after its device would reach into deleted memory
    // through liveDevice.
    if (liveDevice == device) {
        liveDevice = nullptr;
    }
    device->device->Release();
    delete device;
}

bool getBackBuffer(GraphicsDevice* device, GraphicsSurface** surface) {
    IDirect3DSurface9* buffer = nullptr;
    if (FAILED(device->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &buffer))) {
        return false;
    }
    *surface = new GraphicsSurface{buffer};
    return true;
}

// Gives back the reference that getBackBuffer took. It must happen before resetDevice, because
// Direct3D refuses to reset while a back buffer is still referenced.
void releaseSurface(GraphicsSurface* surface) {
    surface->surface->Release();
    delete surface;
}

DeviceState testCooperativeLevel(GraphicsDevice* device) {
    // A simulated loss is answered without asking Direct3D. Asking changes nothing; only
    // resetDevice counts the remaining failures down.
    if (device->forcedLoss) {
        return device->forcedLostAnswers > 0 ? DeviceState::lost : DeviceState::notReset;
    }
    const HRESULT level = device->device->TestCooperativeLevel();
    if (SUCCEEDED(level)) {
        return DeviceState::usable;
    }
    // Any failure other than D3DERR_DEVICENOTRESET counts as lost, so a caller does not try a
    // reset on it.
    return level == D3DERR_DEVICENOTRESET ? DeviceState::notReset : DeviceState::lost;
}

// The presentation parameters the device was made with, also when the
// caller's differ: a reset restores the device, it does not change it.
bool resetDevice(GraphicsDevice* device, const PresentParameters&) {
    if (device->forcedLoss && device->forcedLostAnswers > 0) {
        --device->forcedLostAnswers;
        return false; // still lost: Reset would answer D3DERR_DEVICELOST
    }
    // Reset writes into what it is given, so it gets a copy and the kept parameters stay as
    // requested.
    D3DPRESENT_PARAMETERS given = device->parameters;
    if (FAILED(device->device->Reset(&given)) || !measureBackBuffer(device)) {
        return false;
    }
    device->forcedLoss = false;
    ++device->resetsMade;
    // Reset drops all Direct3D state and bindings, so the record goes back to defaults and forgets
    // the stream and texture. Both objects still exist, being managed, but the caller must bind
    // them and set its states and transforms again before drawing.
    setDefaultState(&device->state);
    device->stream = nullptr;
    device->texture = nullptr;
    device->frameDrawn = false;
    choosePacing(device);
    return true;
}

void setStageState(GraphicsDevice* device, StageState state, unsigned value) {
    device->state.stage[unsigned(state)] = value;
    device->device->SetTextureStageState(0, stageStates[unsigned(state)], value);
}

void setSamplerState(GraphicsDevice* device, SamplerState state, unsigned value) {
    device->state.sampler[unsigned(state)] = value;
    device->device->SetSamplerState(0, samplerStates[unsigned(state)], value);
}

void setRenderState(GraphicsDevice* device, RenderState state, unsigned value) {
    // The record and the device must change together: drawCovering decides from the record whether
    // blending is on, and turns it back on after its own draws. A state sent to Direct3D directly
    // would make that decision wrong.
    device->state.render[unsigned(state)] = value;
    device->device->SetRenderState(renderStates[unsigned(state)], value);
}

void setTransform(GraphicsDevice* device, TransformKind kind, const Matrix& matrix) {
    // Recorded first because sendProjection takes the projection from the record, not from the
    // argument.
    device->state.transforms[unsigned(kind)] = matrix;
    if (kind == TransformKind::projection) {
        sendProjection(device);
        return;
    }
    device->device->SetTransform(transformKinds[unsigned(kind)],
                                 reinterpret_cast<const D3DMATRIX*>(&matrix));
}

void setMaterial(GraphicsDevice* device, const Material& material) {
    device->state.material = material;
    D3DMATERIAL9 sent{};
    sent.Diffuse = colourValue(material.diffuse);
    sent.Ambient = colourValue(material.ambient);
    sent.Specular = colourValue(material.specular);
    sent.Emissive = colourValue(material.emissive);
    sent.Power = material.power;
    device->device->SetMaterial(&sent);
}

// Direct3D's buffer is write-only, so a second copy in ordinary memory, zeroed at first, holds the
// vertices that drawCovering reads.
bool createVertexBuffer(GraphicsDevice* device, unsigned length, VertexBuffer** result) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (length == 0 ||
        FAILED(device->device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, texturedVertexFormat,
                                                  D3DPOOL_MANAGED, &buffer, nullptr))) {
        return false;
    }
    *result = new VertexBuffer{buffer, std::vector<unsigned char>(length, 0), nullptr};
    return true;
}

bool lockVertexBuffer(VertexBuffer* buffer, void** contents) {
    // A second lock before the unlock is refused. The caller receives the ordinary copy, not
    // Direct3D's memory, so it finds the earlier contents there and may change only part of them.
    if (buffer->locked || FAILED(buffer->buffer->Lock(0, 0, &buffer->locked, 0))) {
        return false;
    }
    *contents = buffer->contents.data();
    return true;
}

void unlockVertexBuffer(VertexBuffer* buffer) {
    if (buffer->locked) {
        // Changes reach Direct3D only here, and always as the whole buffer. Without a lock the
        // call does nothing.
        std::memcpy(buffer->locked, buffer->contents.data(), buffer->contents.size());
        buffer->buffer->Unlock();
        buffer->locked = nullptr;
    }
}

void releaseVertexBuffer(VertexBuffer* buffer) {
    // The first draw of a frame reads the vertices through this pointer, so it must not outlive
    // the buffer.
    if (liveDevice && liveDevice->stream == buffer) {
        liveDevice->stream = nullptr;
    }
    buffer->buffer->Release();
    delete buffer;
}

void releaseTexture(Texture* texture) {
    // The bytes go back only to the device the texture belongs to; once that device is no longer
    // the live one, its budget is left alone. The second test keeps two null pointers from
    // counting as a match.
    if (texture->device == liveDevice && liveDevice) {
        givePictureBytesBack(&liveDevice->pictureBudget, texture->heldBytes);
        if (liveDevice->texture == texture) {
            liveDevice->texture = nullptr;
        }
    }
    texture->texture->Release();
    delete texture;
}

void setStreamSource(GraphicsDevice* device, VertexBuffer* buffer, unsigned stride) {
    device->stream = buffer;
    // Direct3D needs the stride to step through the vertices, and drawCovering passes the recorded
    // one to the cover analysis.
    device->stride = stride;
    device->device->SetStreamSource(0, buffer ? buffer->buffer : nullptr, 0, stride);
    device->device->SetFVF(texturedVertexFormat);
}

void setTexture(GraphicsDevice* device, Texture* texture) {
    device->texture = texture;
    device->device->SetTexture(0, texture ? texture->texture : nullptr);
}

void drawTriangleStrip(GraphicsDevice* device, unsigned startVertex, unsigned triangleCount) {
    if (device->forcedLoss) {
        return; // a lost device draws nothing
    }
    const bool first = !device->frameDrawn;
    // Set even when drawCovering declines, because only a frame's first draw may go without
    // blending: a later one would wipe out what lies beneath it.
    device->frameDrawn = true;
    if (first && drawCovering(device, startVertex, triangleCount)) {
        return;
    }
    device->device->DrawPrimitive(D3DPT_TRIANGLESTRIP, startVertex, triangleCount);
}

bool beginScene(GraphicsDevice* device) {
    return SUCCEEDED(device->device->BeginScene());
}

void endScene(GraphicsDevice* device) {
    device->device->EndScene();
}

// With failedResets at 2, testCooperativeLevel answers lost until two calls of resetDevice have
// failed, then notReset, and the third call performs a real Reset. With 0 the answer is notReset
// at once. Until that Reset succeeds, drawTriangleStrip draws nothing.
void loseDeviceForTest(GraphicsDevice* device, int failedResets) {
    device->forcedLoss = true;
    device->forcedLostAnswers = failedResets;
}

int resetsMade(GraphicsDevice* device) {
    // Counts successful resets only; a null device gives 0.
    return device ? device->resetsMade : 0;
}

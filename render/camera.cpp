// The fixed pipeline state and the camera: one world unit is one pixel, the
// origin at the bottom-left corner, y up, z away from the viewer.
#include "render/renderer.h"

#include "base/shell_values.h"

namespace {

constexpr float cameraZ = -350.0f;
constexpr float lookAtZ = 1000.0f;
constexpr float nearPlane = 1.0f;
constexpr float farPlane = 10000.0f;
constexpr unsigned opaqueWhite = 0xFFFFFFFFu;

} // namespace

void applyFixedRenderState() {
    GraphicsDevice* device = renderer.device;
    // Each pixel takes the texture's colour times the lit colour, which the
    // white ambient light and ambient reflectance of 1 make white, and the
    // texture's own alpha.
    setStageState(device, StageState::colorOperation, operationModulate);
    setStageState(device, StageState::colorArgument1, argumentTexture);
    setStageState(device, StageState::colorArgument2, argumentDiffuse);
    setStageState(device, StageState::alphaOperation, operationSelectArgument1);
    setStageState(device, StageState::alphaArgument1, argumentTexture);
    setSamplerState(device, SamplerState::minFilter, filterLinear);
    setSamplerState(device, SamplerState::magFilter, filterLinear);
    setSamplerState(device, SamplerState::mipFilter, filterLinear);
    setSamplerState(device, SamplerState::addressU, addressClamp);
    setSamplerState(device, SamplerState::addressV, addressClamp);

    Matrix identity;
    matrixTranslation(&identity, 0.0f, 0.0f, 0.0f);
    setTransform(device, TransformKind::world, identity);
    // Stands only until drawBackground centres the camera on the window.
    placeCamera(1024.0f, 384.0f, cameraZ);
    setProjection();
    setRenderState(device, RenderState::ambient, opaqueWhite);

    Material material = {};
    material.ambient = Colour{1.0f, 1.0f, 1.0f, 0.0f};
    setMaterial(device, material);
}

void placeCamera(float x, float y, float z) {
    // Eye and target differ only in z, so the view is a pure translation.
    Matrix view;
    matrixLookAtLH(&view, Vector3{x, y, z}, Vector3{x, y, lookAtZ}, Vector3{0.0f, 1.0f, 0.0f});
    setTransform(renderer.device, TransformKind::view, view);
}

void setProjection() {
    float halfWidth = float(windowWidth) * 0.5f;
    float halfHeight = float(windowHeight) * 0.5f;
    Matrix projection;
    matrixOrthoOffCenterLH(&projection, -halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane,
                           farPlane);
    setTransform(renderer.device, TransformKind::projection, projection);
}

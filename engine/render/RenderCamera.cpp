/*
 * Keeps the one camera pointer the render layer reads; setting it replaces the old one, and
 * nothing is owned.
 */
#include "engine/render/RenderCamera.h"

namespace {
const TCamera* gCamera = nullptr;
}  // namespace

void SetRenderCamera(const TCamera* camera) { gCamera = camera; }
const TCamera* RenderCamera() { return gCamera; }

/*
 * Renders the water's offscreen textures with the fixed-function GL pipeline. Each pass picks a
 * render case, empties the geometry renderer, lets the selected scene objects (or their water
 * parts) queue geometry, then draws the whole queue at once; the surroundings hooks add spray,
 * particles, sky and lighting. Reflection uses a view mirrored at the water plane and refraction
 * keeps only the parts reaching below Level. The shadow pass writes only the refraction target's
 * alpha, so it has to follow Render in a frame, or the refraction clear wipes it.
 */
#include "engine/water/WaterTextures.h"

#include <epoxy/gl.h>

#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/QuadtreeObject.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"
#include "engine/water/WaterMath.h"
#include "engine/water/WaterSurroundings.h"

namespace {

// A surroundings hook, when set, takes the place of the graphic-class manager; with neither, the
// current case is left as it was.
void SetCase(TRenderCase renderCase) {
  if (const auto& set = WaterSurroundings().SetRenderCase) return set(renderCase);
  if (TGraphicClassManager* classes = GraphicClassManager()) classes->SetRenderCase(renderCase);
}

void ClearRenderer() {
  if (TGeometryRenderer* renderer = GeometryRenderer()) renderer->Clear();
}

// The parts of a quadtree object, each with its box in world space.
template <class Visit>
void VisitParts(IQuadtreeObject* object, Visit visit) {
  // Objects that expose water parts are visited part by part, and each part can be queued alone.
  // Any other object is visited once as the cube of side 2r around its centre, with the identity
  // world matrix, and is queued whole. Example: centre (5,0,0) and radius 2 give lo (3,-2,-2) and
  // hi (7,2,2).
  if (auto* bounds = dynamic_cast<IWaterBoundsObject*>(object)) {
    for (int i = 0; i < bounds->WaterPartCount(); ++i) {
      TVec3 lo, hi;
      TMat4 world;
      bounds->GetWaterPartBox(i, lo, hi, world);
      visit(WorldBoxCorners(lo, hi, world), lo, hi, world, [bounds, i] { bounds->QueueWaterPart(i); });
    }
    return;
  }
  const TVec3 c = object->GetWorldCentre();
  const float r = object->GetRadius();
  const TVec3 lo{c.x - r, c.y - r, c.z - r}, hi{c.x + r, c.y + r, c.z + r};
  visit(WorldBoxCorners(lo, hi, Mat4Identity), lo, hi, Mat4Identity, [object] { object->QueueGeometry(); });
}

// Saves and restores the matrices of both stacks.
struct TMatricesSaved {
  // Leaves the modelview stack current. The destructor pops projection and then modelview, so the
  // matrix mode afterwards is modelview.
  TMatricesSaved() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
  }
  ~TMatricesSaved() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
};

}  // namespace

void TWaterTextures::Initialize(int reflectionSize, int refractionSize, float waveRange, float level, bool refraction,
                                bool reflection) {
  // Finalize runs first so that a repeated Initialize frees the old targets. The shadow plane lies
  // one wave range below the level: level 10 with range 2 gives 8.
  Finalize();
  RefractionEnabled = refraction;
  ReflectionEnabled = reflection;
  if (refraction) RefractionTarget = std::make_unique<TTextureRenderTarget>(refractionSize, refractionSize, false, rtfRGBA8, true, true);
  if (reflection) ReflectionTarget = std::make_unique<TTextureRenderTarget>(reflectionSize, reflectionSize, false, rtfRGBA8, true, true);
  Level = level;
  WaveRange = waveRange;
  ShadowPlaneLevel = level - waveRange;
}

void TWaterTextures::Finalize() {
  ReflectionTarget.reset();
  RefractionTarget.reset();
  RefractionEnabled = ReflectionEnabled = false;
}

void TWaterTextures::Render() {
  TWaterSurroundings& env = WaterSurroundings();
  if (ReflectionEnabled && ReflectionTarget) {
    TRenderTargetScope scope(*ReflectionTarget);
    // A pbuffer target has a GL context of its own, so the sun light must be set again inside it.
    if (ReflectionTarget->Method() == rtmPBuffer && env.ApplyLight) env.ApplyLight();
    RenderReflection();
  }
  if (RefractionEnabled && RefractionTarget) {
    TRenderTargetScope scope(*RefractionTarget);
    if (RefractionTarget->Method() == rtmPBuffer && env.ApplyLight) env.ApplyLight();
    RenderRefraction();
  }
}

void TWaterTextures::DrawQueued() {
  if (TGeometryRenderer* renderer = GeometryRenderer()) renderer->DrawAll();
}

void TWaterTextures::RenderReflection() {
  // Cleared before the camera test, so without a camera the texture is left empty rather than
  // holding an old frame.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const TCamera* camera = RenderCamera();
  if (!camera) return;
  const TMat4 view = MirroredView(camera->GetCameraMatrix(), Level + ReflectionOffset);
  glPushAttrib(GL_POLYGON_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  TMatricesSaved saved;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(camera->GetProjectionMatrix().Data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view.Data());
  // The mirror turns the winding round.
  glCullFace(GL_FRONT);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.5f);
  // The frustum comes from the mirrored view, so selection picks the objects seen in the
  // reflection rather than those in front of the camera.
  Frustum.ExtractPlanes(view, camera->GetProjectionMatrix());

  SetCase(rcReflection);
  ClearRenderer();
  if (TQuadtreeScene* quadtree = EngineQuadtree()) {
    // Every object in the mirrored frustum is queued whole; the callback needs no context, so
    // nullptr is passed.
    static const TQuadtreeScene::TAddObjectCallback add = [](void*, IQuadtreeObject* object) { object->QueueGeometry(); };
    quadtree->SelectObjects(Frustum, false, add, nullptr);
  }
  TWaterSurroundings& env = WaterSurroundings();
  if (env.QueueSpray) env.QueueSpray();
  if (env.QueueParticles) env.QueueParticles();
  // Geometry, spray and particles are drawn together. The sky follows only when ReflectSky is set
  // and a sky pass exists.
  DrawQueued();
  if (ReflectSky && env.DrawSky) env.DrawSky();
  glCullFace(GL_BACK);
  glPopAttrib();
}

void TWaterTextures::RenderRefraction() {
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
  // Alpha starts at 1 here, and RenderWaterShadowMap later draws its mask into that channel.
  glClearColor(ClearColor.r, ClearColor.g, ClearColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Reset even when there is no camera, so the count describes the latest pass.
  RefractionQueued = 0;
  const TCamera* camera = RenderCamera();
  if (camera) {
    // In a pbuffer, lighting is switched off and the colour forced to white; the attribute push
    // above restores both.
    if (RefractionTarget && RefractionTarget->Method() == rtmPBuffer) {
      glDisable(GL_LIGHTING);
      glColor4f(1, 1, 1, 1);
    }
    Frustum.ExtractPlanes(camera->GetViewMatrix(), camera->GetProjectionMatrix());
    SetCase(rcRefraction);
    ClearRenderer();
    if (TQuadtreeScene* quadtree = EngineQuadtree()) {
      // The callback receives its state only through the data pointer, so the pass's object
      // travels in a context struct instead of a capture.
      struct TContext {
        TWaterTextures* self;
      } context{this};
      static const TQuadtreeScene::TAddObjectCallback add = [](void* data, IQuadtreeObject* object) {
        TWaterTextures* self = static_cast<TContext*>(data)->self;
        const TVec3 centre = object->GetWorldCentre();
        const float radius = object->GetRadius();
        VisitParts(object, [&](const std::array<TVec3, 8>&, const TVec3& lo, const TVec3& hi, const TMat4& world,
                               auto queue) {
          // ReachesBelowWater decides per part, from the object's sphere and the part's box; only
          // those parts are queued and counted.
          if (ReachesBelowWater(centre, radius, lo, hi, world, self->Level)) {
            queue();
            ++self->RefractionQueued;
          }
        });
      };
      quadtree->SelectObjects(Frustum, false, add, &context);
    }
    DrawQueued();
  }
  glPopAttrib();
}

void TWaterTextures::RenderWaterShadowMap(const TVec3& sun) {
  // Reset before the early return, so a skipped pass reports 0.
  ShadowQueued = 0;
  const TCamera* camera = RenderCamera();
  // The mask needs the refraction target, and a sun on the horizon has no projection onto the
  // plane.
  if (!RefractionTarget || !camera || SunOnHorizon(sun)) return;
  SetCase(rcWaterShadow);
  ClearRenderer();
  if (TQuadtreeScene* quadtree = EngineQuadtree()) {
    const TFrustum& frustum = camera->GetFrustum();
    // Every object is tested, not just those in the view frustum, because an object outside the
    // view can cast a shadow into it. Selection goes by the shadow's rectangle instead.
    for (int i = 0; i < quadtree->GetObjectCount(); ++i) {
      VisitParts(quadtree->GetObject(i), [&](const std::array<TVec3, 8>& corners, const TVec3&, const TVec3&,
                                             const TMat4&, auto queue) {
        const TShadowRect r = ShadowRectangle(corners, sun, ShadowPlaneLevel);
        if (!r.Valid) return;
        // The visibility box sits at the water level, with half the rectangle's width and depth
        // and WaveRange as its third extent. Example: x 0..4 and y 2..6 give centre (2, 4, Level)
        // and half sizes 2 and 2.
        const TVec3 centre{(r.MinX + r.MaxX) / 2, (r.MinY + r.MaxY) / 2, Level};
        if (frustum.IsBoxVisible(centre, (r.MaxX - r.MinX) / 2, (r.MaxY - r.MinY) / 2, WaveRange)) {
          queue();
          ++ShadowQueued;
        }
      });
    }
  }
  // The target is bound only after queueing, and the colour mask then limits drawing to alpha, so
  // the refraction image's colours stay intact.
  TRenderTargetScope scope(*RefractionTarget);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  {
    TMatricesSaved saved;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera->GetViewProjectionMatrix(WaterTexMatrix);
    glPushAttrib(GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    // With depth test and culling off, every queued shadow part writes alpha whatever its order or
    // facing.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    DrawQueued();
    glEnable(GL_CULL_FACE);
    glPopAttrib();
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

bool TWaterTextures::BindReflection() {
  // Returns whether the reflection texture is in use, which matches whether Bind was called.
  if (ReflectionEnabled && ReflectionTarget) ReflectionTarget->Bind();
  return ReflectionEnabled && ReflectionTarget;
}

void TWaterTextures::UnbindReflection() {
  if (ReflectionEnabled && ReflectionTarget) ReflectionTarget->Unbind();
}

bool TWaterTextures::BindRefraction() {
  // Reports true even without a target; only the bind itself depends on one.
  if (RefractionTarget) RefractionTarget->Bind();
  return true;
}

void TWaterTextures::UnbindRefraction() {
  if (RefractionTarget) RefractionTarget->Unbind();
}

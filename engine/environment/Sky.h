#pragma once
// TSky draws the sky model around the camera: only the camera's rotation applies, the model is
// scaled so that it reaches the far distance, and with KeepHorizon it is tilted so that its
// horizon stays on the sea's horizon whatever the camera height. The environment owns one.
//
// Under the dome's rim (the model's z = 0 plane) the sky draws a narrow band in the colour the
// sea fades to at the far distance. The rim and the sea's far edge meet on the same screen line
// (both lie at the far distance), but the sea's edge ripples with the waves and steps along its
// grid: without the band the frame's background shows wherever the sea falls a pixel short, a
// dark dotted line along the horizon. The sea draws over the band; only those gaps show it.
//
// The model sits behind ISkyModel (a model instance on a node of its own, without a parent);
// the environment's services load it. Draw needs a current GL context; the geometry
// (SkyTiltAxis, SkyTiltDegrees, SkyScale, SkyBandDegrees) is plain code. Main (GL) thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/RenderCase.h"

class TCamera;

// A loaded sky model.
class ISkyModel {
public:
  virtual ~ISkyModel() = default;
  // Radius of the model mesh's bounding sphere (model units).
  virtual float BoundingRadius() const = 0;
  // Draws each sub-object on its own through the geometry renderer under renderCase, with the
  // current GL matrices.
  virtual void DrawSubObjects(TRenderCase renderCase) = 0;
};

// The axis the sky tilts about: (0, 0, 1) x the camera's world Y axis, or its world X axis when
// that product is null.
TVec3 SkyTiltAxis(const TVec3& cameraWorldX, const TVec3& cameraWorldY);
// -degrees(arctan(height / far)); 0 when far is not positive.
float SkyTiltDegrees(float cameraHeight, float far);
// far / radius; 1 (unscaled) when the radius is not a positive finite number.
float SkyScale(float far, float radius);
// How far below the rim the horizon band reaches, in degrees: a margin over the waves and a
// pixel row, and without the kept horizon also the drop of the sea's edge below eye level.
float SkyBandDegrees(bool keepHorizon, float cameraHeight, float far);

class TSky {
public:
  using TModelLoader = std::function<std::unique_ptr<ISkyModel>(const std::string& fileName)>;

  TSky() = default;
  ~TSky();
  TSky(const TSky&) = delete;
  TSky& operator=(const TSky&) = delete;

  // Clears, then loads the model file (resolved through the search paths) with loader.
  void LoadModel(const std::string& FileName, const TModelLoader& loader);
  // Takes a loaded model (tests and the loader above).
  void SetModel(std::unique_ptr<ISkyModel> model) { model_ = std::move(model); }
  // Frees the model.
  void Clear() { model_.reset(); }
  ISkyModel* Model() const { return model_.get(); }

  // Nothing without a model. In the mirrored reflection pass (front faces culled) the tilt
  // turns the other way.
  void Draw(const TCamera& camera);

  TColorRGBA SkyColor{1, 1, 1, 1};
  bool KeepHorizon = false;
  // The colour of the band under the rim, asked for at each draw (the fog colour, which the
  // sea's far edge fades to and the tuning windows change live); unset: no band.
  std::function<TColorRGBA()> HorizonBandColor;

private:
  void DrawHorizonBand(float degrees);
  std::unique_ptr<ISkyModel> model_;
  unsigned bandList_ = 0;  // a unit ring band, compiled at its first draw
};

#pragma once
// TSky draws the sky model around the camera: only the camera's rotation applies, the model is
// scaled so that it reaches the far distance, and with KeepHorizon it is tilted so that its
// horizon stays on the sea's horizon whatever the camera height. The environment owns one.
//
// The model sits behind ISkyModel (a model instance on a node of its own, without a parent);
// the environment's services load it. Draw needs a current GL context; the geometry
// (SkyTiltAxis, SkyTiltDegrees, SkyScale) is plain code. Main (GL) thread only.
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

class TSky {
public:
  using TModelLoader = std::function<std::unique_ptr<ISkyModel>(const std::string& fileName)>;

  TSky() = default;
  ~TSky() { Clear(); }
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

private:
  std::unique_ptr<ISkyModel> model_;
};

/*
 * Backs the environment's service interface with the engine's managers. Textures come from the
 * texture manager and the flare atlas loader. The sky is a solid object on a node of its own, and
 * the ground comes from the Nature ground build. Each new water surface is paired with the setup
 * adapter of its kind. The adapters refer to the water object itself, so moving its owning pointer
 * into the same TNatureWater leaves them valid while that surface lives.
 */
#include "engine/environment/NatureServices.h"

#include "engine/environment/NaturePaths.h"
#include "engine/ground/GroundCollision.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/MeshManager.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/SolidObject.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/water/Water.h"
#include "platform/Exception.h"

namespace {

// Raises EEngineError rather than returning null, so LoadCubeMap needs no check of its own.
TTextureManager& Textures() {
  TTextureManager* textures = TextureManager();
  if (!textures) throw EEngineError("TNature: no texture manager");
  return *textures;
}

// The sky: a model on a node of its own, outside every scene, drawn on its own.
class TSolidSkyModel : public ISkyModel {
public:
  explicit TSolidSkyModel(const std::string& fileName) : node_(std::make_unique<TSceneNode>("Sky")) {
    model_ = TSolidObjectAbstract::CreateFromFile(node_.get(), fileName);
    // The sky is drawn by the environment, never selected with the scene.
    if (TQuadtreeScene* quadtree = EngineQuadtree())
      for (int i = 0; i < model_->GetSolidObjectCount(); ++i) quadtree->RemoveObject(model_->GetSolidObject(i));
  }
  // The model is freed before the node it was created on; reverse declaration order alone would
  // give the same order.
  ~TSolidSkyModel() override { model_.reset(); }

  // The mesh carries its box: the sphere around it reaches its corners.
  float BoundingRadius() const override {
    const TRenderableMesh* mesh = model_->Mesh();
    // Half the box diagonal: BoundsMax (2, 1, 0) with the centre at the origin gives sqrt(5),
    // about 2.24. No mesh gives 0, which SkyScale answers with an unscaled draw.
    return mesh ? Vec3Length(mesh->BoundsMax() - mesh->BoundsCentre()) : 0.0f;
  }

  void DrawSubObjects(TRenderCase renderCase) override {
    TGeometryRenderer* renderer = GeometryRenderer();
    if (!renderer) return;
    // Set once before the loop, so every sub-object draws under the same case; without a class
    // manager they draw under whatever case was already set.
    if (TGraphicClassManager* classes = GraphicClassManager()) classes->SetRenderCase(renderCase);
    TSolidSubObject* sub = nullptr;
    while (model_->NextSubObject(sub)) renderer->DrawSingle(sub);
  }

private:
  std::unique_ptr<TSceneNode> node_;
  std::unique_ptr<TSolidObjectAbstract> model_;
};

// The environment's view of the two waters.
class TProjGridSetup : public IProjGridWaterSetup {
public:
  // Holds a reference, not ownership: the water must outlive this adapter, and MakeNatureWater
  // stores both in one TNatureWater.
  explicit TProjGridSetup(TProjGridWater& water) : w_(water) {}
  bool Initialized() const override { return w_.Initialized(); }
  std::string WavesFileName() const override { return w_.WavesFileName; }
  std::string BeachMeshName() const override { return w_.BeachMeshName; }
  void Setup(const std::string& WavesFile, int PointCount, const std::string& BeachMeshFile, int FrameCount,
             int GridSize, float WaveRange, float WaveBase) override {
    w_.Setup(WavesFile, PointCount, BeachMeshFile, FrameCount, GridSize, WaveRange, WaveBase);
  }
  void SetDeepVisibility(float value) override { w_.DeepVisibility = value; }
  void SetDeepColor(const TColorRGBA& value) override { w_.SetDeepColor(value); }
  void SetWavesInvSize1(float value) override { w_.SetWavesInvSize1(value); }
  void SetWavesInvSize2(float value) override { w_.SetWavesInvSize2(value); }
  void SetWavesBlend(float value) override { w_.SetWavesBlend(value); }
  void SetDisortionX(float value) override { w_.SetDisortionX(value); }
  void SetDisortionY(float value) override { w_.SetDisortionY(value); }
  void SetBeachWavesInvSize(float value) override { w_.SetBeachWavesInvSize(value); }
  void SetBeachSurgeHeight(float value) override { w_.SetBeachSurgeHeight(value); }
  void SetBeachHeightWeight(float value) override { w_.SetBeachHeightWeight(value); }
  void SetHeightMult(float value) override { w_.SetHeightMult(value); }

private:
  TProjGridWater& w_;
};

// Forwards the simple water's single Setup call in the simple water's own argument order, with
// grid size before frame count.
class TSimpleSetup : public ISimpleWaterSetup {
public:
  explicit TSimpleSetup(TSimpleWater& water) : w_(water) {}
  void Setup(const std::string& WavesFile, int GridSize, int FrameCount, int PointCount, float AnimSpeed,
             float InvSize, float HeightMult, float WaveRange, float WaveBase) override {
    w_.Setup(WavesFile, GridSize, FrameCount, PointCount, AnimSpeed, InvSize, HeightMult, WaveRange, WaveBase);
  }

private:
  TSimpleWater& w_;
};

}  // namespace

// Null or a water of neither kind leaves both setup sides empty, as dynamic_cast of a null pointer
// gives null; Surface still takes whatever was passed.
TNatureWater MakeNatureWater(std::unique_ptr<TWaterBase> water) {
  TNatureWater made;
  if (auto* grid = dynamic_cast<TProjGridWater*>(water.get()))
    made.ProjGrid = std::make_unique<TProjGridSetup>(*grid);
  else if (auto* simple = dynamic_cast<TSimpleWater*>(water.get()))
    made.Simple = std::make_unique<TSimpleSetup>(*simple);
  // Moved last: the casts above read water.get(), which is null once the pointer has moved.
  made.Surface = std::move(water);
  return made;
}

TRefPtr<ITexture> TEngineNatureServices::LoadCubeMap(const std::array<std::string, 6>& faces) {
  return Textures().LoadCubeMap(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
}

TRefPtr<ITexture> TEngineNatureServices::LoadFlareTexture(const std::string& file, bool disableCompression) {
  return LoadFlareAtlas(file, disableCompression);
}

std::unique_ptr<ISkyModel> TEngineNatureServices::LoadSkyModel(const std::string& file) {
  // Without a mesh manager no model is made, and a TSky given this null draws nothing.
  if (!MeshManager()) return nullptr;
  return std::make_unique<TSolidSkyModel>(FindNatureDataFile(file));
}

TNatureWater TEngineNatureServices::CreateWater(TWaterKind kind) {
  // Every kind other than Simple gets the projected-grid water, built with engineIni_, which may
  // be null.
  if (kind == TWaterKind::Simple) return MakeNatureWater(std::make_unique<TSimpleWater>());
  return MakeNatureWater(std::make_unique<TProjGridWater>(engineIni_));
}

// The matrix is dropped: BuildNatureGround builds with the identity placement.
void TEngineNatureServices::BuildGround(const std::string& cacheFile, const std::string& meshFile, int size,
                                        const TMat4&) {
  // The cache path is joined already: no Nature file name to take a folder from.
  BuildNatureGround({}, cacheFile, meshFile, size);
}

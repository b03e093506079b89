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
#include "platform/Exception.h"

namespace {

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
  ~TSolidSkyModel() override { model_.reset(); }

  // The mesh carries its box: the sphere around it reaches its corners.
  float BoundingRadius() const override {
    const TRenderableMesh* mesh = model_->Mesh();
    return mesh ? Vec3Length(mesh->BoundsMax() - mesh->BoundsCentre()) : 0.0f;
  }

  void DrawSubObjects(TRenderCase renderCase) override {
    TGeometryRenderer* renderer = GeometryRenderer();
    if (!renderer) return;
    if (TGraphicClassManager* classes = GraphicClassManager()) classes->SetRenderCase(renderCase);
    TSolidSubObject* sub = nullptr;
    while (model_->NextSubObject(sub)) renderer->DrawSingle(sub);
  }

private:
  std::unique_ptr<TSceneNode> node_;
  std::unique_ptr<TSolidObjectAbstract> model_;
};

}  // namespace

TRefPtr<ITexture> TEngineNatureServices::LoadCubeMap(const std::array<std::string, 6>& faces) {
  return Textures().LoadCubeMap(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
}

TRefPtr<ITexture> TEngineNatureServices::LoadFlareTexture(const std::string& file, bool disableCompression) {
  return LoadFlareAtlas(file, disableCompression);
}

std::unique_ptr<ISkyModel> TEngineNatureServices::LoadSkyModel(const std::string& file) {
  if (!MeshManager()) return nullptr;
  return std::make_unique<TSolidSkyModel>(FindNatureDataFile(file));
}

TNatureWater TEngineNatureServices::CreateWater(TWaterKind) { return {}; }

void TEngineNatureServices::BuildGround(const std::string& cacheFile, const std::string& meshFile, int size,
                                        const TMat4&) {
  // The cache path is joined already: no Nature file name to take a folder from.
  BuildNatureGround({}, cacheFile, meshFile, size);
}

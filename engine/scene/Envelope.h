#pragma once
// Envelopes: volumes attached to the scene that answer point-in-volume and clamp-into-volume
// queries. TBoxEnvelope is an oriented box on its own scene node.
#include "engine/math/Math.h"
#include "engine/scene/NonRefInterfacedObject.h"
#include "engine/scene/SceneNode.h"

// What an envelope draws itself with in the developer tools' debug view (the render layer
// implements it; the scene layer cannot draw).
class IEnvelopeDrawer {
public:
  virtual void PushMatrix(const TMat4& m) = 0;
  virtual void DrawBox(float sizeX, float sizeY, float sizeZ) = 0;
  virtual void PopMatrix() = 0;

protected:
  ~IEnvelopeDrawer() = default;
};

class IEnvelope : public virtual IInterface {
public:
  // Moves p to the nearest point of the volume; a point inside is left untouched.
  virtual void ClampPoint(TVec3& p) const = 0;
  // Whether p lies in the volume, boundary included.
  virtual bool Contains(const TVec3& p) const = 0;
  // The debug view's outline of the volume; nothing by default.
  virtual void DrawEnvelope(IEnvelopeDrawer&) const {}

protected:
  ~IEnvelope() override = default;
};

// A box of full extents `size`, centred on its node's origin and turned with the node. The
// tests run in the box's frame: the world frame turned into the box's axes, without
// translation; the centre, the bounds and the queried points are all expressed in it, so they
// hold for any rotation of the node. The box follows its node after every UpdateWorld.
class TBoxEnvelope : public TSceneNode, public IEnvelope {
public:
  // An unnamed node; attach it with CreateChild/AddChild and call UpdateWorld(true).
  explicit TBoxEnvelope(const TVec3& size);

  const TVec3& GetSize() const { return size_; }
  // Stores the size and recomputes the bounds around the node's current world position.
  void SetSize(const TVec3& size);
  const TVec3& GetBoxMin() const { return boxMin_; }
  const TVec3& GetBoxMax() const { return boxMax_; }

  void ClampPoint(TVec3& p) const override;
  bool Contains(const TVec3& p) const override;
  // A wire box of the envelope's size in its world matrix.
  void DrawEnvelope(IEnvelopeDrawer& drawer) const override;

  void WorldChanged() override;

private:
  TVec3 size_;
  TVec3 boxMin_;
  TVec3 boxMax_;
  TMat4 invWorld_ = Mat4Identity;
};

#pragma once
// Every texture of the engine (2D textures and cube maps) behind one counted interface, handed
// out by the texture manager. Counting follows TManagedObject: hold it in a TRefPtr.
#include "engine/scene/NonRefInterfacedObject.h"

class ITexture : public virtual IInterface {
public:
  // Binds the texture to its target (GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP) on the active unit.
  virtual void Bind() = 0;
  // Size in texels.
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
};

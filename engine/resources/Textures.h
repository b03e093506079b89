#pragma once
// Images and textures: what other folders include.
#include "engine/resources/ITexture.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageMetadata.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureManager.h"
#include "engine/resources/TextureUpload.h"

#pragma once
// The sprite GUI toolkit: components, the framework, sprites, buttons, the edit box, fonts,
// the "Gui" file and the minimap.
#include "engine/gui/BitmapFont.h"
#include "engine/gui/Font.h"
#include "engine/gui/FontManager.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiComponent.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/GuiEdit.h"
#include "engine/gui/GuiFramework.h"
#include "engine/gui/GuiMouse.h"
#include "engine/gui/GuiRegistry.h"
#include "engine/gui/GuiResources.h"
#include "engine/gui/Minimap.h"
#include "engine/gui/Sprite.h"
#include "engine/gui/TextInput.h"
#include "engine/gui/TextSprite.h"

#pragma once
// Input management: the input manager, its buttons, events, listeners and mouse reader.
#include "engine/input/InputButton.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputListeners.h"
#include "engine/input/InputManager.h"
#include "engine/input/InputMapper.h"
#include "engine/input/InputMessage.h"
#include "engine/input/InterfaceDef.h"
#include "engine/input/KeyboardFocus.h"
#include "engine/input/MouseReader.h"
#include "engine/input/SdlCursorSource.h"
#include "platform/KeyCodes.h"

#pragma once
// The scene subsystem: the scene graph (TSceneNode, TScene, TSceneObject), named and counted
// resources (TManagedObject, TManager, TRefPtr), the time manager (TTimeManager, IAnimable) and
// the small value type of node parameters (TVariant).
#include "engine/scene/Animable.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraLifter.h"
#include "engine/scene/Envelope.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/Manager.h"
#include "engine/scene/NonRefInterfacedObject.h"
#include "engine/scene/RefPtr.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TimeManager.h"
#include "engine/scene/Variant.h"

#pragma once
// The engine's math: value types (TVec2, TVec3, TVec4, TMat3, TMat4, TPlane, TColorRGBA) and the
// free routines on them, plus small shared utilities. Row vectors, row-major matrices with the
// translation in row 3, Z up, cameras along local +Y; radians unless a routine says degrees.
#include "engine/math/Vector.h"
#include "engine/math/Matrix.h"
#include "engine/math/Plane.h"
#include "engine/math/Color.h"
#include "engine/math/Scalar.h"
#include "engine/math/PowerOfTwo.h"
#include "engine/math/Line2D.h"
#include "engine/math/SortedList.h"

#pragma once
// Colours as the property grid shows them: a named colour by its name ("clRed", "clBtnFace"),
// any other value as "$" and eight hexadecimal digits ("$00408040": blue, green, red).
#include <string>

#include "engine/math/Color.h"

std::string ColorToString(TColor color);

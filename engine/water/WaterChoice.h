#pragma once
// Which water a build of the environment gets: the projected-grid water when the driver offers
// GLSL shader objects and framebuffer render targets and "Engine.ini" [Water] UseSimpleWater is
// off; the simple water otherwise. The caller owns the result and sets it up with the "Nature"
// values.
#include <memory>

class TIniFile;
class TWaterBase;

bool UseSimpleWater(const TIniFile& engineIni, bool shaderObjects, bool renderTargets);
std::unique_ptr<TWaterBase> CreateWater(const TIniFile* engineIni, bool shaderObjects, bool renderTargets);

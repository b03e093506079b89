#pragma once
// The water's generated assets, as file bytes: the Fresnel ramp, the foam texture and the beach
// mesh. Shared by the generator and the water tests.
#include <string>

// 256 x 1 grey TGA: reflectance against the cosine of the view angle (index 0: grazing).
std::string MakeFresnelTga();
// 128 x 128 grey TGA of tileable foam streaks.
std::string MakeTrailFoamTga();
// A ring of beach-wave mesh around the origin at the water level ("T2V3", triangles): texture s
// is the shore weight, 1 on the inner (shore) edge of radius 60 m, 0 on the outer one at 110 m.
std::string MakeBeachKvb();

inline constexpr const char* kFresnelFile = "Fresnel.tga";
inline constexpr const char* kTrailFoamFile = "TrailFoam.tga";
inline constexpr const char* kBeachMeshFile = "Beach.kvb";

#pragma once
// Name comparison without regard to letter case (ASCII), shared by the name lists of this folder
// (node parameters, managers). Sorting and lookup must use the same order, so both go through here.
#include <string_view>

namespace scene_detail {

// Negative, zero or positive, like strcmp, comparing ASCII letters without case.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace scene_detail

#pragma once

#include <vector>

namespace machine::svga {

// The brightness levels, in 256ths, of the colour-table writes of one fade
// step: a step of 1..128 rises through step, 2*step, ... below 256 and ends
// at 256 (the exact values); a step of -1..-128 falls through 256-|step|,
// 256-2*|step|, ... and ends at 0. Any other step makes no write.
std::vector<int> fade_levels(int step);

}  // namespace machine::svga

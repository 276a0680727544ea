#pragma once

#include <string_view>

namespace ink {

// The hint kinds, each with its own rewarded advert.
enum class HintAd { Position, Angle, SpawnArea };

// "position", "angle", "spawnarea": the names scripts and the trace use.
std::string_view HintAdName(HintAd kind);

}  // namespace ink

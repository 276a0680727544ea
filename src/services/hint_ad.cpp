/*
 * Maps each hint kind to its fixed lowercase name; a value outside the three cases yields an empty
 * view.
 */
#include "services/hint_ad.hpp"

namespace ink {

std::string_view HintAdName(HintAd kind) {
  switch (kind) {
    case HintAd::Position:
      return "position";
    case HintAd::Angle:
      return "angle";
    case HintAd::SpawnArea:
      return "spawnarea";
  }
  return "";
}

}  // namespace ink

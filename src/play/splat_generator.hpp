#pragma once

#include <string>
#include <vector>

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// Picks the picture of one paint splat: the sprite renderer on the splat's own object shows one of
// `sprites`. Both splat templates of the ball's contact handler carry one.
class SplatGenerator : public Component {
 public:
  std::vector<std::string> sprites;  // art names, set by the level

  // Shows sprites[index]. An index outside the list leaves the picture as it is, with a warning: the
  // index is drawn for the floor splat's list, and an obstacle splat's list may be shorter.
  void SetUpSprite(int index);

  // The length of `sprites` on the root of a template (0 when the root has no SplatGenerator). A
  // template is immutable, so the count can be taken once.
  static int SpriteCountOf(const Template& splatTemplate);

  static ComponentType Describe();
};

}  // namespace ink

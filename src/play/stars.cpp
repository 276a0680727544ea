/*
 * Queries or changes a level's stars as a group by walking the object's direct children on each
 * call. No list is cached, so the answer follows the children and their hit flags as they are at
 * that moment.
 */
#include "play/stars.hpp"

#include "play/star.hpp"

namespace ink {

bool Stars::NoStarsLeft() const {
  for (std::size_t i = 0; i < Object().ChildCount(); ++i) {
    // One unlit star settles the answer, so the walk stops there.
    if (const Star* star = Object().Child(i)->Get<Star>(); star != nullptr && !star->isHit) {
      return false;
    }
  }
  return true;
}

void Stars::ResetStarts() {
  for (std::size_t i = 0; i < Object().ChildCount(); ++i) {
    if (Star* star = Object().Child(i)->Get<Star>(); star != nullptr && star->isHit) {
      star->ResetStar();
    }
  }
}

void Stars::SetColorToStars(Color color) {
  for (std::size_t i = 0; i < Object().ChildCount(); ++i) {
    if (Star* star = Object().Child(i)->Get<Star>()) {
      star->SetStarColor(color);
    }
  }
}

ComponentType Stars::Describe() {
  return ComponentType::Of<Stars>("Stars");
}

}  // namespace ink

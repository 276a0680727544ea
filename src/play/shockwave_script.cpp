/*
 * Adds a fixed step to an object's scale on each update and deactivates the object once the limit
 * is passed.
 */
#include "play/shockwave_script.hpp"

#include "platform/scene/scene_object.hpp"

namespace ink {

void ShockwaveScript::OnUpdate() {
  SceneObject& ring = Object();
  ring.SetLocalScale(ring.LocalScale() + Vec3{speed, speed, speed});
  // Strictly greater: from scale 0 with speed 1 and size 10, the tenth update still shows the ring
  // and the eleventh switches it off.
  if (ring.LocalScale().x > size) {
    ring.SetActive(false);
  }
}

ComponentType ShockwaveScript::Describe() {
  return ComponentType::Of<ShockwaveScript>("ShockwaveScript")
      .Field("speed", &ShockwaveScript::speed, Range{0, 1000})
      .Field("size", &ShockwaveScript::size, Range{0, 10000});
}

}  // namespace ink

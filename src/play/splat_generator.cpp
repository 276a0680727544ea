/*
 * Changes the picture of a splat object by index, and counts the pictures a splat template offers
 * by reading its definition, without making a copy. A caller can therefore draw an index before
 * the splat exists.
 */
#include "play/splat_generator.hpp"

#include <typeindex>

#include "platform/data/object_def.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

void SplatGenerator::SetUpSprite(int index) {
  SpriteRenderer* renderer = Object().Get<SpriteRenderer>();
  // The sign test comes first, so a negative index is caught before the cast could wrap it to a
  // huge unsigned value.
  if (index < 0 || static_cast<std::size_t>(index) >= sprites.size()) {
    GetEngine().GetLog().Warning(Object().Path() + ": SplatGenerator has no sprite " + std::to_string(index) +
                                 " (it has " + std::to_string(sprites.size()) + ")");
    return;
  }
  if (renderer != nullptr) {
    renderer->SetSprite(sprites[static_cast<std::size_t>(index)]);
  }
}

int SplatGenerator::SpriteCountOf(const Template& splatTemplate) {
  if (!splatTemplate) {
    return 0;
  }
  // Only the root's own components are searched, and the type must match exactly. The list's
  // length comes from the field's stored value.
  for (const ComponentDef& component : splatTemplate.Def()->components) {
    if (component.type->Type() != std::type_index(typeid(SplatGenerator))) {
      continue;
    }
    for (const FieldDef& field : component.fields) {
      if (field.info->key == "sprites") {
        return static_cast<int>(field.value.size());
      }
    }
    return 0;  // the default: an empty list
  }
  return 0;
}

ComponentType SplatGenerator::Describe() {
  return ComponentType::Of<SplatGenerator>("SplatGenerator").Field("sprites", &SplatGenerator::sprites);
}

}  // namespace ink

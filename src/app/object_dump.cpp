/*
 * Finds scene objects by selector and turns their state into JSON records for the trace.
 * DumpObjects takes the selectors in order, resolves them through SelectObjects and passes the
 * results to DescribeObject, adding a not-found entry where a path or a name matches nothing. The
 * object pointers are borrowed from the scene, so they must not be kept past the objects'
 * destruction.
 */
#include "app/object_dump.hpp"

#include "platform/anim/animator.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"

namespace ink {

namespace {

// Braces around plain numbers make a JSON array, while the braces around name and value pairs
// further down make an object.
TraceRecord Array(Vec3 v) {
  return {v.x, v.y, v.z};
}
TraceRecord Array(Vec2 v) {
  return {v.x, v.y};
}
TraceRecord Array(Color c) {
  return {c.r, c.g, c.b, c.a};
}

void AppendChildren(const SceneObject& object, std::vector<SceneObject*>& out) {
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    if (SceneObject* child = object.Child(i); !child->IsPendingDestroy()) {
      out.push_back(child);
    }
  }
}

}  // namespace

std::vector<SceneObject*> SelectObjects(const Engine& engine, const ObjectSelector& selector) {
  std::vector<SceneObject*> objects;
  switch (selector.kind) {
    case ObjectSelector::Kind::Path:
      if (SceneObject* object = engine.FindPath(selector.value)) {
        objects.push_back(object);
      }
      break;
    case ObjectSelector::Kind::Children:
      if (selector.value.empty()) {
        for (const auto& root : engine.Roots()) {
          if (!root->IsPendingDestroy()) {
            objects.push_back(root.get());
          }
        }
      } else if (SceneObject* parent = engine.FindPath(selector.value)) {
        AppendChildren(*parent, objects);
      }
      break;
    case ObjectSelector::Kind::Tag:
      objects = engine.FindAllWithTag(selector.value);
      break;
    case ObjectSelector::Kind::Name:
      engine.Visit([&](SceneObject& object) {
        if (object.Name() == selector.value) {
          objects.push_back(&object);
        }
        // True keeps the visit going, so that further objects with the same name are found.
        return true;
      });
      break;
  }
  return objects;
}

TraceRecord DumpObjects(const Engine& engine, std::span<const ObjectSelector> selectors) {
  TraceRecord objects = TraceRecord::array();
  using Kind = ObjectSelector::Kind;
  for (const ObjectSelector& selector : selectors) {
    const bool namesAPath =
        (selector.kind == Kind::Path || selector.kind == Kind::Children) && !selector.value.empty();
    if (namesAPath && engine.FindPath(selector.value) == nullptr) {
      objects.push_back({{"path", selector.value}, {"found", false}});
      continue;
    }
    const std::vector<SceneObject*> selected = SelectObjects(engine, selector);
    // Text() puts the "name:" prefix back, so the entry cannot be mistaken for a path.
    if (selector.kind == Kind::Name && selected.empty()) {
      objects.push_back({{"path", selector.Text()}, {"found", false}});
    }
    for (const SceneObject* object : selected) {
      objects.push_back(DescribeObject(*object));
    }
  }
  return objects;
}

TraceRecord DescribeObject(const SceneObject& object) {
  TraceRecord state = {
      {"path", object.Path()},
      {"found", true},
      {"activeInHierarchy", object.IsActiveInHierarchy()},
      {"tag", object.Tag()},
      {"position", Array(object.Position())},
      {"localPosition", Array(object.LocalPosition())},
      {"rotation", object.Rotation()},
      {"scale", Array(object.LocalScale())},
      {"childCount", object.ChildCount()},
  };
  // Get returns null for a component the object lacks, so from here on a key is present only when
  // its component is.
  if (const auto* body = object.Get<Rigidbody2D>()) {
    state["velocity"] = Array(body->Velocity());
  }
  if (const auto* collider = object.Get<Collider2D>()) {
    state["collider"] = {{"enabled", collider->IsEnabled()}, {"trigger", collider->IsTrigger()}};
  }
  if (const auto* text = object.Get<Text>()) {
    state["text"] = text->GetText();
  }
  // Sprite and image share the color and visible keys, so an object that has both reports its
  // sprite.
  if (const auto* sprite = object.Get<SpriteRenderer>()) {
    state["color"] = Array(sprite->GetColor());
    state["visible"] = sprite->IsActiveAndEnabled();
    state["sortingOrder"] = sprite->SortingOrder();
  } else if (const auto* image = object.Get<Image>()) {
    state["color"] = Array(image->GetColor());
    state["visible"] = image->IsActiveAndEnabled();
  }
  if (const auto* selectable = object.Get<Selectable>()) {
    state["interactable"] = selectable->IsInteractable();
  }
  if (const auto* toggle = object.Get<Toggle>()) {
    state["on"] = toggle->IsOn();
  }
  if (const auto* view = object.Get<ScrollView>()) {
    state["scroll"] = view->NormalizedPosition();
  }
  if (const auto* bar = object.Get<Scrollbar>()) {
    state["value"] = bar->Value();
  }
  if (const auto* animator = object.Get<Animator>()) {
    state["animState"] = animator->CurrentState();
  }
  return state;
}

}  // namespace ink

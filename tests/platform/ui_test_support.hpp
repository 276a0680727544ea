#pragma once

// Scene builders shared by the UI and animation tests: an engine with a main camera, and field
// values set through the registered component types (the path scene data takes).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/component_types.hpp"
#include "platform/data/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/engine.hpp"
#include "support/game_data.hpp"
#include "support/test_engine.hpp"

namespace ink::ui_test {

// Values set in tests hold no references, so nothing is ever resolved.
class NoLinks : public LinkContext {
 public:
  SceneObject* ResolveObject(std::string_view) override { return nullptr; }
  const ObjectDef* ResolveTemplate(std::string_view) override { return nullptr; }
  const Registry& GetRegistry() const override { return support::PlatformRegistry(); }
};

// Sets a registered field of a component from JSON, as the scene loader does; fails the test when
// the type, the field or the value's shape is wrong.
inline void SetField(Component& component, const std::string& key, const Json& value) {
  const ComponentType* type = support::PlatformRegistry().TypeOf(component);
  ASSERT_NE(type, nullptr);
  const FieldInfo* field = type->FindField(key);
  ASSERT_NE(field, nullptr) << type->Name() << "." << key;
  std::vector<RefNeed> needs;
  CheckContext check{support::PlatformRegistry(), needs, {}};
  ASSERT_TRUE(field->check(value, check)) << type->Name() << "." << key << ": " << check.error;
  NoLinks links;
  field->read(component, value, links);
}

// An engine on a virtual screen with an orthographic main camera at the origin, its log kept quiet.
struct CameraScene {
  explicit CameraScene(ScreenSize screen = {}, float orthographicSize = 5)
      : engine(EngineDef{.screen = screen}) {
    engine.GetLog().SetEcho(false);
    auto object = engine.NewObject("Camera");
    camera = &object->Add<Camera>();
    camera->orthographicSize = orthographicSize;
    engine.Attach(std::move(object));
  }

  TestEngine engine;
  Camera* camera = nullptr;
};

}  // namespace ink::ui_test

#include "platform/data/instantiate.hpp"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/data/data_library.hpp"
#include "platform/data/reference_check.hpp"

namespace ink {

namespace {

// Builds a tree of new objects from definitions, then reads their fields. References resolve in the
// definition tree, exactly as the loader checked them, and then map to the new objects.
class TreeBuilder final : public LinkContext {
 public:
  // `scene`: the scene being built, whose roots absolute paths name; null when a template is copied
  // into the running scene, whose objects absolute paths then name.
  TreeBuilder(Engine& engine, const SceneDef* scene) : engine_(engine), scene_(scene) {}

  // The new object is not in the scene: no hook runs yet.
  std::unique_ptr<SceneObject> Build(const ObjectDef& def, std::size_t parent = kNoParent) {
    std::unique_ptr<SceneObject> object = engine_.NewObject(def.name);
    object->SetTag(def.tag);
    object->SetLocalPosition(def.position);
    object->SetLocalRotation(def.rotation);
    object->SetLocalScale(def.scale);
    object->SetActive(def.isActive);
    for (const ComponentDef& component : def.components) {
      object->AddComponent(component.type->Create());
    }
    const std::size_t self = built_.size();
    built_.push_back({&def, object.get(), parent});
    objects_.emplace(&def, object.get());
    std::vector<std::unique_ptr<SceneObject>> children;
    children.reserve(def.children.size());
    for (const ObjectDef& child : def.children) {
      children.push_back(Build(child, self));
    }
    engine_.Attach(std::move(children), object.get());
    return object;
  }

  void ReadFields() {
    for (current_ = 0; current_ < built_.size(); ++current_) {
      const Built& built = built_[current_];
      for (std::size_t c = 0; c < built.def->components.size(); ++c) {
        Component& component = *built.object->Components()[c];
        for (const FieldDef& field : built.def->components[c].fields) {
          field_ = &field;
          if (scene_ == nullptr) {
            WarnOfMissingSceneTargets(built.def->components[c]);
          }
          field.info->read(component, field.value, *this);
        }
      }
    }
  }

  SceneObject* ResolveObject(std::string_view path) override {
    if (path.starts_with('/') || field_->scopeLevelsUp == FieldDef::kSceneScope) {
      return scene_ != nullptr ? Live(FindRootDef(scene_->roots, path)) : engine_.FindPath(path);
    }
    std::size_t at = current_;
    for (int up = 0; up < field_->scopeLevelsUp; ++up) {
      at = built_[at].parent;
    }
    const ObjectDef& scopeRoot = *built_[at].def;
    return Live(path == "." ? &scopeRoot : FindChildDef(scopeRoot, path));
  }
  const ObjectDef* ResolveTemplate(std::string_view name) override {
    return built_[current_].def->library->LoadedPrefab(name);
  }
  const Registry& GetRegistry() const override { return built_[current_].def->library->GetRegistry(); }

 private:
  static constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

  struct Built {
    const ObjectDef* def;
    SceneObject* object;
    std::size_t parent;  // index in built_, kNoParent for the roots
  };

  SceneObject* Live(const ObjectDef* def) const {
    const auto it = objects_.find(def);
    return it != objects_.end() ? it->second : nullptr;
  }

  // A template's absolute references were not checked against the scene it is copied into.
  void WarnOfMissingSceneTargets(const ComponentDef& component) {
    for (const RefNeed& need : field_->needs) {
      if (need.kind == RefNeed::Kind::Template || !need.path.starts_with('/')) {
        continue;
      }
      const SceneObject* target = engine_.FindPath(need.path);
      std::string problem;
      if (target == nullptr) {
        problem = "no object at \"" + need.path + "\"";
      } else if (need.kind == RefNeed::Kind::Component &&
                 std::none_of(target->Components().begin(), target->Components().end(),
                              [&](const auto& c) { return NeedMetBy(need, GetRegistry().TypeOf(*c), *c); })) {
        problem = "\"" + need.path + "\" has no " + need.componentType + " component";
      } else {
        continue;
      }
      engine_.GetLog().Warning(built_[0].def->name + " (template): " + built_[current_].object->Path() +
                               ": " + component.type->Name() + "." + field_->info->key + ": " + problem +
                               " in the scene; the reference stays empty");
    }
  }

  Engine& engine_;
  const SceneDef* scene_;
  std::vector<Built> built_;  // depth first, parents before children
  std::unordered_map<const ObjectDef*, SceneObject*> objects_;
  std::size_t current_ = 0;          // the object whose fields are being read
  const FieldDef* field_ = nullptr;  // the field being read
};

}  // namespace

void InstantiateScene(Engine& engine, const SceneDef& scene) {
  TreeBuilder builder(engine, &scene);
  std::vector<std::unique_ptr<SceneObject>> roots;
  roots.reserve(scene.roots.size());
  for (const ObjectDef& root : scene.roots) {
    roots.push_back(builder.Build(root));
  }
  builder.ReadFields();
  engine.Attach(std::move(roots));
}

SceneObject& Instantiate(Engine& engine, const Template& t, Vec3 worldPosition, float worldRotation,
                         SceneObject* parent) {
  if (!t) {
    throw std::invalid_argument("Instantiate: the template is empty");
  }
  TreeBuilder builder(engine, nullptr);
  std::unique_ptr<SceneObject> root = builder.Build(*t.Def());
  builder.ReadFields();
  // Placed once under its parent, where the object's own world maths apply, and activated only
  // then, so that its creation steps see where it is.
  root->SetActive(false);
  SceneObject& object = engine.Attach(std::move(root), parent);
  object.SetPosition(worldPosition);
  object.SetRotation(worldRotation);
  object.SetActive(t.Def()->isActive);
  return object;
}

}  // namespace ink

#include "platform/data/object_reader.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include "platform/data/data_library.hpp"
#include "platform/data/reference_check.hpp"

namespace ink {

namespace {

// Deeper nesting within one file is refused: no real scene comes near it, and the readers and the
// instantiation recurse once per level.
constexpr int kMaxDepth = 64;

constexpr std::array<std::string_view, 8> kObjectKeys = {"name",     "tag",        "active",   "position",
                                                         "rotation", "components", "children", "scale"};
constexpr std::array<std::string_view, 10> kInstanceKeys = {"name",     "tag",        "active",   "position",
                                                            "rotation", "components", "children", "scale",
                                                            "prefab",   "overrides"};
constexpr std::array<std::string_view, 1> kSceneKeys = {"objects"};

// [x, y] or [x, y, z]; a missing z is `missingZ`.
std::optional<Vec3> ReadVector(const Json& v, float missingZ) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3 || !std::all_of(v.begin(), v.end(), IsFloatNumber)) {
    return std::nullopt;
  }
  return Vec3{v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : missingZ};
}

class FileReader {
 public:
  FileReader(const ReadContext& ctx, bool isPrefab) : ctx_(ctx), isPrefab_(isPrefab) {}

  // An OBJECT or a prefab instance at `depth` levels into the file. `label` names it in messages
  // while its name is unknown ("objects[2]", "children[0]").
  ObjectDef ReadObject(const Json& json, const std::string& parentPath, const std::string& label, int depth) {
    if (!json.is_object()) {
      Fail(parentPath, label, R"(expected an object {"name": ...} or a prefab instance {"prefab": ...})");
    }
    if (depth > kMaxDepth) {
      Fail(parentPath, label, "objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
    }
    if (json.contains("prefab")) {
      return ReadInstance(json, parentPath, label, depth);
    }
    const auto name = json.find("name");
    if (name == json.end()) {
      Fail(parentPath, label, R"(missing "name")");
    }
    if (!name->is_string()) {
      Fail(parentPath, label, R"("name" must be a text)");
    }
    const std::string path = parentPath + "/" + name->get<std::string>();
    CheckKeys(json, kObjectKeys, path);
    ObjectDef def;
    def.library = ctx_.library;
    Apply(json, def, path, depth, Components::Add);
    return def;
  }

  [[noreturn]] void Fail(const std::string& path, std::string field, std::string_view reason) const {
    throw DataError({ctx_.file, path, std::move(field)}, reason);
  }

  void CheckKeys(const Json& json, std::span<const std::string_view> allowed, const std::string& path) const {
    for (const auto& [key, value] : json.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        Fail(path, {}, "unknown key \"" + key + "\"");
      }
    }
  }

 private:
  enum class Components { Add, Merge };

  // Where the relative paths of fields written at `depth` start.
  int Scope(int depth) const { return isPrefab_ ? depth : FieldDef::kSceneScope; }

  ObjectDef ReadInstance(const Json& json, const std::string& parentPath, const std::string& label,
                         int depth) {
    const Json& prefab = json["prefab"];
    if (!prefab.is_string()) {
      Fail(parentPath, label, R"("prefab" must be a prefab name (text))");
    }
    const auto name = json.find("name");
    const bool isNamed = name != json.end() && name->is_string();
    const std::string givenPath = parentPath + "/" + (isNamed ? *name : prefab).get<std::string>();
    CheckKeys(json, kInstanceKeys, givenPath);
    ObjectDef def = ctx_.prefabs.InstancePrefab(prefab.get<std::string>(), {ctx_.file, givenPath, "prefab"});
    const std::string path = isNamed ? givenPath : parentPath + "/" + def.name;
    Apply(json, def, path, depth, Components::Merge);
    if (const auto overrides = json.find("overrides"); overrides != json.end()) {
      ApplyOverrides(*overrides, def, path, depth);
    }
    return def;
  }

  void ApplyOverrides(const Json& overrides, ObjectDef& root, const std::string& path, int depth) {
    if (!overrides.is_object()) {
      Fail(path, "overrides", R"(expected {"PATH": {PROPERTIES}, ...} with paths relative to the instance)");
    }
    // Child indices stay valid while overrides append children, and every path is resolved against
    // the same tree whatever order the overrides come in.
    struct Target {
      std::string key;
      std::vector<std::size_t> indices;
      const Json* properties;
    };
    std::vector<Target> targets;
    for (const auto& [key, value] : overrides.items()) {
      const std::string label = "overrides[\"" + key + "\"]";
      auto indices = key == "." ? std::vector<std::size_t>{} : ChildIndexPath(root, key);
      if (!indices) {
        Fail(path, label, "no object at \"" + key + "\"");
      }
      if (!value.is_object()) {
        Fail(path, label, "expected an object with the properties to change");
      }
      targets.push_back({key, std::move(*indices), &value});
    }
    for (const Target& t : targets) {
      ObjectDef* target = &root;
      for (const std::size_t i : t.indices) {
        target = &target->children[i];
      }
      const std::string targetPath = t.key == "." ? path : path + "/" + t.key;
      CheckKeys(*t.properties, kObjectKeys, targetPath);
      Apply(*t.properties, *target, targetPath, depth + static_cast<int>(t.indices.size()),
            Components::Merge);
    }
  }

  // Sets the properties present in `json` on `target`, an object at `depth` levels into the file.
  void Apply(const Json& json, ObjectDef& target, const std::string& path, int depth, Components mode) {
    if (const auto it = json.find("name"); it != json.end()) {
      if (!it->is_string()) {
        Fail(path, "name", "expected a text");
      }
      target.name = it->get<std::string>();
    }
    if (const auto it = json.find("tag"); it != json.end()) {
      if (!it->is_string()) {
        Fail(path, "tag", "expected a text");
      }
      target.tag = it->get<std::string>();
    }
    if (const auto it = json.find("active"); it != json.end()) {
      if (!it->is_boolean()) {
        Fail(path, "active", "expected true or false");
      }
      target.isActive = it->get<bool>();
    }
    if (const auto it = json.find("position"); it != json.end()) {
      const auto position = ReadVector(*it, 0);
      if (!position) {
        Fail(path, "position", "expected [x, y] or [x, y, z]");
      }
      target.position = *position;
    }
    if (const auto it = json.find("rotation"); it != json.end()) {
      if (!IsFloatNumber(*it)) {
        Fail(path, "rotation", "expected a number (degrees)");
      }
      target.rotation = it->get<float>();
    }
    if (const auto it = json.find("scale"); it != json.end()) {
      const auto scale = ReadVector(*it, 1);
      if (!scale) {
        Fail(path, "scale", "expected [x, y] or [x, y, z]");
      }
      target.scale = *scale;
    }
    if (const auto it = json.find("components"); it != json.end()) {
      if (!it->is_array()) {
        Fail(path, "components", "expected a list of components");
      }
      for (std::size_t i = 0; i < it->size(); ++i) {
        ComponentDef component =
            ReadComponent((*it)[i], path, "components[" + std::to_string(i) + "]", depth);
        if (mode == Components::Merge) {
          Merge(target.components, std::move(component));
        } else {
          target.components.push_back(std::move(component));
        }
      }
    }
    if (const auto it = json.find("children"); it != json.end()) {
      if (!it->is_array()) {
        Fail(path, "children", "expected a list of objects");
      }
      for (std::size_t i = 0; i < it->size(); ++i) {
        target.children.push_back(
            ReadObject((*it)[i], path, "children[" + std::to_string(i) + "]", depth + 1));
      }
    }
  }

  ComponentDef ReadComponent(const Json& json, const std::string& path, const std::string& label, int depth) {
    if (!json.is_object()) {
      Fail(path, label, R"(expected a component {"type": NAME, FIELD: VALUE, ...})");
    }
    const auto typeName = json.find("type");
    if (typeName == json.end() || !typeName->is_string()) {
      Fail(path, label, R"(missing "type" (a component type name))");
    }
    const ComponentType* type = ctx_.library->GetRegistry().Find(typeName->get<std::string>());
    if (type == nullptr) {
      Fail(path, label, "unknown component type \"" + typeName->get<std::string>() + "\"");
    }
    ComponentDef def;
    def.type = type;
    for (const auto& [key, value] : json.items()) {
      if (key == "type") {
        continue;
      }
      const std::string field = type->Name() + "." + key;
      const FieldInfo* info = type->FindField(key);
      if (info == nullptr) {
        Fail(path, field, "unknown field");
      }
      std::vector<RefNeed> needs;
      CheckContext check{ctx_.library->GetRegistry(), needs, {}};
      if (!info->check(value, check) || !check.error.empty()) {
        Fail(path, field, check.error.empty() ? "invalid value" : check.error);
      }
      def.fields.push_back({info, value, std::move(needs), Scope(depth)});
    }
    return def;
  }

  // Merges a component entry into the first component of its type, or adds it.
  static void Merge(std::vector<ComponentDef>& components, ComponentDef entry) {
    const auto same = std::find_if(components.begin(), components.end(),
                                   [&](const ComponentDef& c) { return c.type == entry.type; });
    if (same == components.end()) {
      components.push_back(std::move(entry));
      return;
    }
    for (FieldDef& field : entry.fields) {
      const auto old = std::find_if(same->fields.begin(), same->fields.end(),
                                    [&](const FieldDef& f) { return f.info == field.info; });
      if (old != same->fields.end()) {
        *old = std::move(field);
      } else {
        same->fields.push_back(std::move(field));
      }
    }
  }

  const ReadContext& ctx_;
  bool isPrefab_;
};

}  // namespace

Json ParseJson(std::string_view text, const std::string& file) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // e.byte counts from 1 and names the last character read (one past the end at the end of text).
    const std::size_t at = std::min(e.byte == 0 ? 0 : e.byte - 1, text.size());
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    const std::size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 == 0
    const std::string what = e.what();
    const std::size_t reason = what.find(": ", what.find("parse error"));
    throw DataError(
        {file, "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1), {}},
        reason != std::string::npos ? what.substr(reason + 2) : what);
  } catch (const Json::exception& e) {
    // Reported without a position by the parser (a number too large for a double).
    const std::string what = e.what();
    const std::size_t reason = what.find("] ");
    throw DataError({file, {}, {}}, reason != std::string::npos ? what.substr(reason + 2) : what);
  }
}

std::vector<ObjectDef> ReadScene(const Json& json, const ReadContext& ctx) {
  FileReader reader(ctx, false);
  if (!json.is_object()) {
    reader.Fail({}, {}, R"(expected {"objects": [OBJECT, ...]})");
  }
  reader.CheckKeys(json, kSceneKeys, {});
  const auto objects = json.find("objects");
  if (objects == json.end()) {
    reader.Fail({}, {}, R"(missing "objects")");
  }
  if (!objects->is_array()) {
    reader.Fail({}, "objects", "expected a list of objects");
  }
  std::vector<ObjectDef> roots;
  roots.reserve(objects->size());
  for (std::size_t i = 0; i < objects->size(); ++i) {
    roots.push_back(reader.ReadObject((*objects)[i], {}, "objects[" + std::to_string(i) + "]", 0));
  }
  CheckReferences(roots, RefScope::Scene, ctx.file, ctx.prefabs);
  return roots;
}

ObjectDef ReadPrefab(const Json& json, const ReadContext& ctx) {
  ObjectDef root = FileReader(ctx, true).ReadObject(json, {}, {}, 0);
  CheckReferences({&root, 1}, RefScope::Prefab, ctx.file, ctx.prefabs);
  return root;
}

}  // namespace ink

/*
 * Reads scene and prefab JSON into trees of object definitions and checks them. FileReader goes
 * down the file recursively: a plain object is filled from its own properties, while a prefab
 * instance starts from the prefab's definition, then takes the instance's properties, then its
 * overrides. Each level passes its depth on, which limits the nesting and tells relative
 * references how far up their root is. ReadScene and ReadPrefab check references and collider
 * scales only once the tree is complete, because both depend on other objects in it. The first
 * problem throws a DataError.
 */
#include "platform/data/object_reader.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/data/data_library.hpp"
#include "platform/data/json_reader.hpp"
#include "platform/data/reference_check.hpp"

namespace ink {

namespace {

// Deeper nesting within one file is refused: no real scene comes near it, and the readers and the
// instantiation recurse once per level.
constexpr int kMaxDepth = 64;

// Also the keys of an override entry, so an override can neither change which prefab an object
// comes from nor hold overrides of its own.
constexpr std::array<std::string_view, 8> kObjectKeys = {"name",     "tag",        "active",   "position",
                                                         "rotation", "components", "children", "scale"};
constexpr std::array<std::string_view, 10> kInstanceKeys = {"name",     "tag",        "active",   "position",
                                                            "rotation", "components", "children", "scale",
                                                            "prefab",   "overrides"};

// Reads the objects of one file. It keeps a reference to the ReadContext, which must outlive it.
class FileReader {
 public:
  FileReader(const ReadContext& ctx, bool isPrefab) : ctx_(ctx), isPrefab_(isPrefab) {}

  // An OBJECT or a prefab instance at `depth` levels into the file. `label` names it in messages
  // while its name is unknown ("objects[2]", "children[0]").
  ObjectDef ReadObject(const Json& json, const std::string& parentPath, const std::string& label, int depth) {
    const DataSite place{ctx_.file, parentPath, label};
    const JsonNode node(json, place);
    node.Object(R"(an object {"name": ...} or a prefab instance {"prefab": ...})");
    // Tested before anything below is read, so the recursion ends here. The root has depth 0, so
    // depth 64 is still accepted.
    if (depth > kMaxDepth) {
      node.Fail("objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
    }
    // Decided before the name is required, as an instance may go without one.
    if (json.contains("prefab")) {
      return ReadInstance(node, parentPath, depth);
    }
    const std::string path = parentPath + "/" + node.Required("name").Text();
    // From here on messages name the object by its path instead of by its label.
    const DataSite site{ctx_.file, path, {}};
    ObjectDef def;
    def.library = ctx_.library;
    Apply(JsonNode(json, site).OnlyKeys(kObjectKeys), def, depth, Components::Add);
    return def;
  }

 private:
  // What happens to a component whose type the object already has: Add appends it as one more,
  // Merge changes the first one of that type.
  enum class Components { Add, Merge };

  // Where the relative paths of fields written at `depth` start.
  int Scope(int depth) const { return isPrefab_ ? depth : FieldDef::kSceneScope; }

  ObjectDef ReadInstance(const JsonNode& node, const std::string& parentPath, int depth) {
    const std::string prefab = node.Required("prefab").Text("a prefab name (text)");
    const auto name = node.Value().find("name");
    // A name that is not a text is passed over here and reported by Apply, which reads it again.
    // Until then the prefab's name stands in for it in messages.
    const bool isNamed = name != node.Value().end() && name->is_string();
    const std::string givenPath = parentPath + "/" + (isNamed ? name->get<std::string>() : prefab);
    const DataSite givenSite{ctx_.file, givenPath, {}};
    JsonNode(node.Value(), givenSite).OnlyKeys(kInstanceKeys);
    ObjectDef def = ctx_.prefabs.InstancePrefab(prefab, {ctx_.file, givenPath, "prefab"});
    // An instance without a name goes by its prefab's root name, which is known only now that the
    // prefab is loaded.
    const DataSite site{ctx_.file, isNamed ? givenPath : parentPath + "/" + def.name, {}};
    const JsonNode instance(node.Value(), site);
    // The instance's own properties go first, so overrides can reach children that it adds, and an
    // override of "." wins over a property set here.
    Apply(instance, def, depth, Components::Merge);
    if (const auto overrides = instance.Find("overrides")) {
      ApplyOverrides(*overrides, def, depth);
    }
    return def;
  }

  void ApplyOverrides(const JsonNode& overrides, ObjectDef& root, int depth) {
    overrides.Object(R"({"PATH": {PROPERTIES}, ...} with paths relative to the instance)");
    const std::string& path = overrides.Site().objectPath;
    // Child indices stay valid while overrides append children, and every path is resolved against
    // the same tree whatever order the overrides come in.
    struct Target {
      std::string key;
      std::vector<std::size_t> indices;
      const Json* properties;
    };
    // Two passes: first every path is resolved to child indices, then the properties are applied.
    // Otherwise an override that renames "A" would make "A/B" fail or not depending on which came
    // first.
    std::vector<Target> targets;
    for (const auto& [key, value] : overrides.Value().items()) {
      const DataSite site{ctx_.file, path, "overrides[\"" + key + "\"]"};
      const JsonNode entry(value, site);
      // An empty index list stands for the instance's root.
      auto indices = key == "." ? std::vector<std::size_t>{} : ChildIndexPath(root, key);
      if (!indices) {
        entry.Fail("no object at \"" + key + "\"");
      }
      entry.Object("an object with the properties to change");
      targets.push_back({key, std::move(*indices), &value});
    }
    for (const Target& t : targets) {
      ObjectDef* target = &root;
      for (const std::size_t i : t.indices) {
        target = &target->children[i];
      }
      const DataSite site{ctx_.file, t.key == "." ? path : path + "/" + t.key, {}};
      // The depth is that of the target, not of the instance. For an instance at depth 1, the
      // override "A/B" has two indices and is applied at depth 3, so a relative path written in it
      // still counts up to the root of this file.
      Apply(JsonNode(*t.properties, site).OnlyKeys(kObjectKeys), *target,
            depth + static_cast<int>(t.indices.size()), Components::Merge);
    }
  }

  // Sets the properties present in `node` on `target`, an object at `depth` levels into the file.
  void Apply(const JsonNode& node, ObjectDef& target, int depth, Components mode) {
    if (const auto name = node.Find("name")) {
      target.name = name->Text();
    }
    if (const auto tag = node.Find("tag")) {
      target.tag = tag->Text();
    }
    if (const auto active = node.Find("active")) {
      target.isActive = active->Flag();
    }
    // A position of two numbers sets z to 0, also on a prefab instance: the prefab's own z is not
    // kept.
    if (const auto position = node.Find("position")) {
      target.position = position->Vector(0);
    }
    if (const auto rotation = node.Find("rotation")) {
      target.rotation = rotation->Number("a number (degrees)");
    }
    // As with the position, but a missing z becomes 1, which leaves that axis unscaled.
    if (const auto scale = node.Find("scale")) {
      target.scale = scale->Vector(1);
    }
    if (const auto components = node.Find("components")) {
      components->List("a list of components");
      for (std::size_t i = 0; i < components->Size(); ++i) {
        ComponentDef component = ReadComponent(components->Item(i), depth);
        if (mode == Components::Merge) {
          Merge(target.components, std::move(component));
        } else {
          target.components.push_back(std::move(component));
        }
      }
    }
    // Children are appended in either mode and not matched by name with those the target has. This
    // is what keeps the indices collected in ApplyOverrides valid.
    if (const auto children = node.Find("children")) {
      children->List("a list of objects");
      for (std::size_t i = 0; i < children->Size(); ++i) {
        target.children.push_back(
            ReadObject(children->Value()[i], node.Site().objectPath, children->Item(i).Field(), depth + 1));
      }
    }
  }

  ComponentDef ReadComponent(const JsonNode& node, int depth) {
    node.Object(R"(a component {"type": NAME, FIELD: VALUE, ...})");
    const JsonNode typeName = node.Required("type");
    const ComponentType* type =
        ctx_.library->GetRegistry().Find(typeName.Text("a component type name (text)"));
    if (type == nullptr) {
      node.Fail("unknown component type \"" + typeName.Value().get<std::string>() + "\"");
    }
    ComponentDef def;
    def.type = type;
    // Each field is looked up and checked here, but its JSON is stored as it is; the value is read
    // into a component only at instantiation. Messages name the field by its type, as in
    // "TYPE.field".
    for (const auto& [key, value] : node.Value().items()) {
      if (key == "type") {
        continue;
      }
      const DataSite site{ctx_.file, node.Site().objectPath, type->Name() + "." + key};
      const FieldInfo* info = type->FindField(key);
      if (info == nullptr) {
        throw DataError(site, "unknown field");
      }
      std::vector<RefNeed> needs;
      // The check writes the references it finds into `needs`. They are kept with the field, since
      // the objects they name may not have been read yet.
      CheckContext check{ctx_.library->GetRegistry(), needs, {}};
      // Either sign counts as a failure: a false result or an error text left in the context.
      if (!info->check(value, check) || !check.error.empty()) {
        throw DataError(site, check.error.empty() ? "invalid value" : check.error);
      }
      // On an object at depth 2 of a prefab file the scope is 2, so relative paths start at the
      // root, two parents up. In a scene file it is kSceneScope at any depth.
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
    // A field is replaced as a whole, with its references and its scope, so a relative path in the
    // new value starts from the file that wrote it. Fields the entry does not name keep the
    // prefab's value and scope.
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

// The world scale (an object's times its parents') a collider may be built at, on x and on y: zero
// leaves a shape without area that bodies pass through, a negative one turns it inside out, and
// past the upper end its size overflows what the physics can hold.
constexpr Range kColliderScale{0.001, 10000};

void CheckColliderScales(const ObjectDef& object, const std::string& path, double parentX, double parentY,
                         const std::string& file) {
  const double x = parentX * object.scale.x;
  const double y = parentY * object.scale.y;
  const bool hasCollider = std::any_of(object.components.begin(), object.components.end(),
                                       [](const ComponentDef& c) { return c.type->IsSizedByScale(); });
  const auto inRange = [](double v) { return v >= kColliderScale.lo && v <= kColliderScale.hi; };
  if (hasCollider && !(inRange(x) && inRange(y))) {
    throw DataError({file, path, "scale"},
                    "expected a world scale (with the parents') from " + DescribeFound(kColliderScale.lo) +
                        " to " + DescribeFound(kColliderScale.hi) + " on x and y for a collider, got " +
                        DescribeFound(Json{x, y}));
  }
  // Goes on below objects without a collider too, since their scale counts for the colliders under
  // them.
  for (const ObjectDef& child : object.children) {
    CheckColliderScales(child, path + "/" + child.name, x, y, file);
  }
}

}  // namespace

std::vector<ObjectDef> ReadScene(const Json& json, const ReadContext& ctx) {
  const DataSite place{ctx.file, {}, {}};
  const JsonNode scene(json, place);
  scene.Object(R"({"objects": [OBJECT, ...]})").OnlyKeys({"objects"});
  const JsonNode objects = scene.Required("objects");
  objects.List("a list of objects");
  FileReader reader(ctx, false);
  std::vector<ObjectDef> roots;
  roots.reserve(objects.Size());
  for (std::size_t i = 0; i < objects.Size(); ++i) {
    // The empty parent path makes root paths start with a slash: "/" and the name.
    roots.push_back(reader.ReadObject(json["objects"][i], {}, objects.Item(i).Field(), 0));
  }
  // Waits for all roots, as an object may refer to one that comes later in the list.
  CheckReferences(roots, RefScope::Scene, ctx.file, ctx.prefabs);
  for (const ObjectDef& root : roots) {
    CheckColliderScales(root, "/" + root.name, 1, 1, ctx.file);
  }
  return roots;
}

ObjectDef ReadPrefab(const Json& json, const ReadContext& ctx) {
  ObjectDef root = FileReader(ctx, true).ReadObject(json, {}, {}, 0);
  CheckReferences({&root, 1}, RefScope::Prefab, ctx.file, ctx.prefabs);
  // Here the prefab stands alone, with a parent scale of 1. Where it is used, its expanded tree is
  // checked again with the scales of the instance and its parents.
  CheckColliderScales(root, "/" + root.name, 1, 1, ctx.file);
  return root;
}

}  // namespace ink

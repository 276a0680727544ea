/*
 * Walks a tree of object definitions depth first and confirms that the references its fields
 * recorded as `needs` lead to one object each, holding the needed component where one is asked
 * for. CheckReferences drives one checker over the roots; Visit maintains the chain of ancestors
 * from which Check works out where a relative path starts. Template names go to the PrefabSource
 * instead of being looked up in the tree. The first failure leaves as a DataError, which ends the
 * walk.
 */
#include "platform/data/reference_check.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace ink {

// `accepts` wins when it is set and `type` is then ignored. Ref fields set it to a dynamic_cast,
// so a derived component passes; bindings leave it null, since Binding::Read also takes the exact
// type only.
bool NeedMetBy(const RefNeed& need, const ComponentType* type, const Component& component) {
  return need.accepts != nullptr ? need.accepts(component)
                                 : type != nullptr && type->Name() == need.componentType;
}

namespace {

// Along `path` (object names joined by '/') from `siblings`, whose parent is at `parentPath` (empty
// for the roots), the first name that two or more siblings share, as a reason for an error; empty
// when each step names one object. A path through such a name finds whichever comes first, which
// the data cannot have meant.
std::string AmbiguousStep(std::span<const ObjectDef> siblings, std::string_view path,
                          std::string parentPath) {
  // A leading '/' is skipped, as it would otherwise yield an empty first name. "/A/B" gives "A"
  // (start 1, end 2), then "B" (start 3, end 4), and start 5 ends the loop.
  std::size_t start = path.starts_with('/') ? 1 : 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    const ObjectDef* first = nullptr;
    int count = 0;
    for (const ObjectDef& sibling : siblings) {
      if (sibling.name == name) {
        first = first != nullptr ? first : &sibling;
        ++count;
      }
    }
    if (count > 1) {
      std::string reason = "\"";
      reason.append(path).append("\" is ambiguous: ").append(std::to_string(count));
      reason.append(" objects are named \"").append(name).append("\" under ");
      reason.append(parentPath.empty() ? "the scene's roots" : parentPath);
      return reason;
    }
    // A missing name is not ambiguous; Check reports it beforehand as "no object at".
    if (first == nullptr) {
      return {};
    }
    parentPath.append("/").append(name);
    siblings = first->children;
    start = end + 1;
  }
  return {};
}

class ReferenceChecker {
 public:
  ReferenceChecker(std::span<const ObjectDef> roots, RefScope scope, const std::string& file,
                   PrefabSource& prefabs)
      : roots_(roots), scope_(scope), file_(file), prefabs_(prefabs) {}

  void Visit(const ObjectDef& object, std::string path) {
    chain_.push_back({&object, std::move(path)});
    for (const ComponentDef& component : object.components) {
      for (const FieldDef& field : component.fields) {
        for (const RefNeed& need : field.needs) {
          Check(need, field, component);
        }
      }
    }
    for (const ObjectDef& child : object.children) {
      // The parent's path is read from `chain_` afresh for each child, because the pushes in a
      // nested Visit may reallocate the vector and leave a kept reference dangling.
      Visit(child, chain_.back().path + "/" + child.name);
    }
    chain_.pop_back();
  }

 private:
  // Points into the tree being checked, which therefore must not change during the walk.
  struct Ancestor {
    const ObjectDef* def;
    std::string path;
  };

  void Check(const RefNeed& need, const FieldDef& field, const ComponentDef& component) {
    const DataSite site{file_, chain_.back().path, component.type->Name() + "." + field.info->key};
    if (need.kind == RefNeed::Kind::Template) {
      prefabs_.NeedTemplate(need.path, site);
      return;
    }
    const bool isAbsolute = need.path.starts_with('/');
    // Has to come before the lookup: `roots_` holds just the prefab's own tree here, so a valid
    // scene path would be reported as missing.
    if (isAbsolute && scope_ == RefScope::Prefab) {
      return;
    }
    const ObjectDef* target = nullptr;
    std::string relativeTo;
    std::span<const ObjectDef> from = roots_;  // where the path's first name is looked up
    std::string fromPath;
    if (isAbsolute || field.scopeLevelsUp == FieldDef::kSceneScope) {
      if (need.path == ".") {
        throw DataError(site, "\".\" names the root of a prefab instance, and this scene file is none");
      }
      target = FindRootDef(roots_, need.path);
    } else {
      // Zero levels up is the object holding the field. With a chain of Root, A, B and one level
      // up, the index is 3 - 1 - 1 = 1, which is A. The level must stay below the chain's length,
      // and kSceneScope is dealt with in the branch above.
      const Ancestor& scopeRoot = chain_[chain_.size() - 1 - static_cast<std::size_t>(field.scopeLevelsUp)];
      target = need.path == "." ? scopeRoot.def : FindChildDef(*scopeRoot.def, need.path);
      relativeTo = " (relative to " + scopeRoot.path + ")";
      // "." takes no step through names, so an empty span makes AmbiguousStep return at once.
      from = need.path == "." ? std::span<const ObjectDef>{}
                              : std::span<const ObjectDef>(scopeRoot.def->children);
      fromPath = scopeRoot.path;
    }
    if (target == nullptr) {
      throw DataError(site, "no object at \"" + need.path + "\"" + relativeTo);
    }
    if (const std::string ambiguous = AmbiguousStep(from, need.path, fromPath); !ambiguous.empty()) {
      throw DataError(site, ambiguous);
    }
    // Definitions hold no live components, so each type's prototype stands in for the type test.
    if (need.kind == RefNeed::Kind::Component &&
        std::none_of(target->components.begin(), target->components.end(),
                     [&](const ComponentDef& c) { return NeedMetBy(need, c.type, c.type->Prototype()); })) {
      throw DataError(site,
                      "\"" + need.path + "\"" + relativeTo + " has no " + need.componentType + " component");
    }
  }

  std::span<const ObjectDef> roots_;
  RefScope scope_;
  // Held by reference, like `prefabs_`, so a checker must not outlive the call that made it.
  const std::string& file_;
  PrefabSource& prefabs_;
  std::vector<Ancestor> chain_;  // the visited object's ancestors, itself last
};

}  // namespace

void CheckReferences(std::span<const ObjectDef> roots, RefScope scope, const std::string& file,
                     PrefabSource& prefabs) {
  ReferenceChecker checker(roots, scope, file, prefabs);
  for (const ObjectDef& root : roots) {
    checker.Visit(root, "/" + root.name);
  }
}

}  // namespace ink

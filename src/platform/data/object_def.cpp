/*
 * Finds objects in definition trees by name path. ChildIndexPath does the walk and the other two
 * build on it: FindChildDef follows its indices to the object, and FindRootDef picks a root by the
 * first name and hands it the rest.
 */
#include "platform/data/object_def.hpp"

namespace ink {

std::optional<std::vector<std::size_t>> ChildIndexPath(const ObjectDef& from, std::string_view namePath) {
  std::vector<std::size_t> indices;
  const ObjectDef* at = &from;
  for (;;) {
    const std::size_t slash = namePath.find('/');
    // Without a slash the count is npos, so the head is all that remains of the path.
    const std::string_view head = namePath.substr(0, slash);
    std::size_t i = 0;
    while (i < at->children.size() && at->children[i].name != head) {
      ++i;
    }
    if (i == at->children.size()) {
      return std::nullopt;
    }
    indices.push_back(i);
    at = &at->children[i];
    if (slash == std::string_view::npos) {
      return indices;
    }
    namePath.remove_prefix(slash + 1);
  }
}

const ObjectDef* FindChildDef(const ObjectDef& from, std::string_view namePath) {
  const auto indices = ChildIndexPath(from, namePath);
  if (!indices) {
    return nullptr;
  }
  const ObjectDef* at = &from;
  for (const std::size_t i : *indices) {
    at = &at->children[i];
  }
  return at;
}

const ObjectDef* FindRootDef(std::span<const ObjectDef> roots, std::string_view path) {
  if (path.starts_with('/')) {
    path.remove_prefix(1);
  }
  const std::size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const ObjectDef& root : roots) {
    if (root.name == rootName) {
      // The first root of this name decides: if the rest of the path is not below it, a later root
      // of the same name is not tried.
      return slash == std::string_view::npos ? &root : FindChildDef(root, path.substr(slash + 1));
    }
  }
  return nullptr;
}

}  // namespace ink

#pragma once

#include <string_view>

#include "platform/data/data_error.hpp"
#include "platform/data/object_def.hpp"

namespace ink {

// What reading a file needs from the library that reads it: the prefabs its instances and Template
// fields name.
class PrefabSource {
 public:
  // The read and checked definition of the prefab that an instance at `site` names. Throws DataError
  // when no prefab has that name, when the prefab's file is broken, or when the prefab is being read
  // already (an instance cycle).
  virtual const ObjectDef& InstancePrefab(std::string_view name, const DataSite& site) = 0;
  // A Template field at `site` names a prefab. Throws DataError when no prefab has that name; the
  // library reads and checks the prefab before it hands out anything read in the same call.
  virtual void NeedTemplate(std::string_view name, const DataSite& site) = 0;

 protected:
  ~PrefabSource() = default;
};

}  // namespace ink

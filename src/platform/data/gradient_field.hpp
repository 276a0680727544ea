#pragma once

#include "platform/base/gradient.hpp"
#include "platform/data/registry.hpp"

namespace ink {

// {"colorKeys": [[r, g, b, time], ...], "alphaKeys": [[alpha, time], ...]}: each list, when present,
// holds at least one key, times from 0 to 1 that never decrease. A missing list is the default's
// (white; opaque), so {} is white and opaque.
template <>
struct FieldCodec<Gradient> {
  static bool Check(const nlohmann::json& v, CheckContext& ctx);
  static void Read(const nlohmann::json& v, Gradient& out, LinkContext&);
};

}  // namespace ink

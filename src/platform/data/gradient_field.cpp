/*
 * Validates and decodes the JSON form of a gradient. Check vets the whole value and reports the
 * first problem through its context; Read then turns the same value into colour and alpha keys.
 * Read indexes into the keys and converts their numbers without testing them, so it needs a value
 * that Check has accepted.
 */
#include "platform/data/gradient_field.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ink {

namespace {

// Checks one key list of the JSON form: `width` numbers per key, the last one the time.
bool CheckKeys(const Json& list, const char* name, std::size_t width, const char* shape, CheckContext& ctx) {
  const std::string prefix = std::string(name) + ": ";
  if (!list.is_array() || list.empty()) {
    return ctx.Fail(prefix + "expected a list of at least one key " + shape);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& key = list[i];
    const std::string where = prefix + "key " + std::to_string(i) + ": ";
    if (!key.is_array() || key.size() != width || !std::all_of(key.begin(), key.end(), IsFloatNumber)) {
      return ctx.Fail(where + "expected " + shape);
    }
    const float time = key[width - 1].get<float>();
    // Negated so that a time that is not a number fails as well.
    if (!(time >= 0 && time <= 1)) {
      return ctx.Fail(where + "time must be from 0 to 1");
    }
    // The previous key has already passed the checks above, so its time can be read directly.
    // Equal times are accepted: 0, 0.5, 0.5, 1 passes, while 0, 0.6, 0.5 fails at key 2.
    if (i > 0 && time < list[i - 1][width - 1].get<float>()) {
      return ctx.Fail(where + "times must not decrease from key to key");
    }
  }
  return true;
}

}  // namespace

bool FieldCodec<Gradient>::Check(const Json& v, CheckContext& ctx) {
  if (!v.is_object()) {
    return ctx.Fail(R"(expected {"colorKeys": [[r, g, b, time], ...], "alphaKeys": [[alpha, time], ...]})");
  }
  for (const auto& [key, value] : v.items()) {
    if (key == "colorKeys") {
      if (!CheckKeys(value, "colorKeys", 4, "[r, g, b, time]", ctx)) {
        return false;
      }
    } else if (key == "alphaKeys") {
      if (!CheckKeys(value, "alphaKeys", 2, "[alpha, time]", ctx)) {
        return false;
      }
    } else {
      return ctx.Fail("unknown gradient key \"" + key + "\" (expected \"colorKeys\" or \"alphaKeys\")");
    }
  }
  return true;
}

void FieldCodec<Gradient>::Read(const Json& v, Gradient& out, LinkContext&) {
  // Starts from a fresh gradient's keys, not from those in `out`, so a missing list gives the
  // default whatever `out` held before.
  const Gradient defaults;
  std::vector<GradientColorKey> colorKeys = defaults.ColorKeys();
  std::vector<GradientAlphaKey> alphaKeys = defaults.AlphaKeys();
  if (const auto it = v.find("colorKeys"); it != v.end()) {
    colorKeys.clear();
    for (const Json& key : *it) {
      colorKeys.push_back(
          {{key[0].get<float>(), key[1].get<float>(), key[2].get<float>(), 1}, key[3].get<float>()});
    }
  }
  if (const auto it = v.find("alphaKeys"); it != v.end()) {
    alphaKeys.clear();
    for (const Json& key : *it) {
      alphaKeys.push_back({key[0].get<float>(), key[1].get<float>()});
    }
  }
  out.SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

}  // namespace ink

/*
 * Looks up component types, fields and handlers, and turns JSON into field values in two passes.
 * Check tests a value's shape while a file is read and records the references it meets in
 * `ctx.needs` without resolving them. Read runs later, during instantiation, and resolves them
 * through the LinkContext. Read relies on a Check that passed: it indexes and converts the JSON
 * without testing its shape again.
 */
#include "platform/data/registry.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace ink {

const FieldInfo* ComponentType::FindField(std::string_view key) const {
  for (const FieldInfo& field : fields_) {
    if (field.key == key) {
      return &field;
    }
  }
  return nullptr;
}

// The result points into this type's own list, and a Binding keeps it for later calls, so the type
// must outlive the bindings made from it.
const HandlerInfo* ComponentType::FindHandler(std::string_view name) const {
  for (const HandlerInfo& handler : handlers_) {
    if (handler.name == name) {
      return &handler;
    }
  }
  return nullptr;
}

// Both keys are tested before anything is stored, so a refused type leaves the registry unchanged.
// The maps hold indexes, not pointers, because `types_` moves its elements as it grows: the third
// type added gets index 2.
void Registry::Add(ComponentType type) {
  if (byName_.contains(type.Name()) || byType_.contains(type.Type())) {
    throw std::logic_error("component type registered twice: " + type.Name());
  }
  byName_.emplace(type.Name(), types_.size());
  byType_.emplace(type.Type(), types_.size());
  types_.push_back(std::move(type));
}

// The pointer leads into `types_`, so a later Add may invalidate it. Null when the name is not
// registered.
const ComponentType* Registry::Find(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it != byName_.end() ? &types_[it->second] : nullptr;
}

const ComponentType* Registry::Find(std::type_index type) const {
  const auto it = byType_.find(type);
  return it != byType_.end() ? &types_[it->second] : nullptr;
}

namespace {
bool CheckNumbers(const Json& v, CheckContext& ctx, std::size_t minCount, std::size_t maxCount,
                  const char* what) {
  // The array test comes first, since a size means nothing for a lone number.
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount ||
      !std::all_of(v.begin(), v.end(), IsFloatNumber)) {
    return ctx.Expected(what, v);
  }
  return true;
}
}  // namespace

// Lists are searched recursively and stop at the first number outside, so the message quotes that
// number and not the list: with a range of 0 to 1, [0.5, 2] fails on 2. Values that are not
// numbers pass, as does an empty list; judging the shape is the codec's job, and its Check runs
// before this one.
bool Range::Check(const Json& value, CheckContext& ctx) const {
  if (value.is_array()) {
    return std::all_of(value.begin(), value.end(), [&](const Json& item) { return Check(item, ctx); });
  }
  if (!value.is_number() || (value.get<double>() >= lo && value.get<double>() <= hi)) {
    return true;
  }
  std::ostringstream what;
  what << "a number from " << lo << " to " << hi;
  return ctx.Expected(what.str(), value);
}

bool FieldCodec<bool>::Check(const Json& v, CheckContext& ctx) {
  return v.is_boolean() || ctx.Expected("true or false", v);
}

bool FieldCodec<int>::Check(const Json& v, CheckContext& ctx) {
  // Goes by how the number is written: 2.0 is held as a floating-point value and is refused.
  if (!v.is_number_integer()) {
    return ctx.Expected("a whole number", v);
  }
  const auto n = v.get<long long>();
  return (n >= INT32_MIN && n <= INT32_MAX) ||
         ctx.Expected("a whole number from -2147483648 to 2147483647", v);
}

bool FieldCodec<float>::Check(const Json& v, CheckContext& ctx) {
  if (!v.is_number()) {
    return ctx.Expected("a number", v);
  }
  return IsFloatNumber(v) || ctx.Expected("a number from -3.40282e+38 to 3.40282e+38", v);
}

bool FieldCodec<std::string>::Check(const Json& v, CheckContext& ctx) {
  return v.is_string() || ctx.Expected("a text", v);
}

bool FieldCodec<Vec2>::Check(const Json& v, CheckContext& ctx) {
  return CheckNumbers(v, ctx, 2, 2, "[x, y]");
}

void FieldCodec<Vec2>::Read(const Json& v, Vec2& out, LinkContext&) {
  out = {v[0].get<float>(), v[1].get<float>()};
}

bool FieldCodec<Vec3>::Check(const Json& v, CheckContext& ctx) {
  return CheckNumbers(v, ctx, 2, 3, "[x, y] or [x, y, z]");
}

void FieldCodec<Vec3>::Read(const Json& v, Vec3& out, LinkContext&) {
  // A missing z becomes 0, so [3, 4] reads as (3, 4, 0).
  out = {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : 0.0f};
}

bool FieldCodec<Color>::Check(const Json& v, CheckContext& ctx) {
  return CheckNumbers(v, ctx, 3, 4, "[r, g, b] or [r, g, b, a] with values from 0 to 1");
}

void FieldCodec<Color>::Read(const Json& v, Color& out, LinkContext&) {
  // A missing fourth number becomes 1, so [1, 0, 0] reads as (1, 0, 0, 1).
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f};
}

bool FieldCodec<ObjectRef>::Check(const Json& v, CheckContext& ctx) {
  if (v.is_null()) {
    return true;
  }
  if (!v.is_string()) {
    return ctx.Expected("an object path (text) or null", v);
  }
  // An Object need asks only that the path leads somewhere, so no component name is given.
  ctx.needs.push_back({RefNeed::Kind::Object, v.get<std::string>(), {}});
  return true;
}

void FieldCodec<ObjectRef>::Read(const Json& v, ObjectRef& out, LinkContext& link) {
  SceneObject* object = v.is_null() ? nullptr : link.ResolveObject(v.get<std::string>());
  out = object != nullptr ? object->Ref() : ObjectRef{};
}

bool FieldCodec<Template>::Check(const Json& v, CheckContext& ctx) {
  if (v.is_null()) {
    return true;
  }
  if (!v.is_string()) {
    return ctx.Expected("a template name (text) or null", v);
  }
  ctx.needs.push_back({RefNeed::Kind::Template, v.get<std::string>(), {}});
  return true;
}

void FieldCodec<Template>::Read(const Json& v, Template& out, LinkContext& link) {
  out = v.is_null() ? Template{} : Template(link.ResolveTemplate(v.get<std::string>()));
}

// Each test clears the way for the next: the texts must exist before they are read, the type must
// be known before its handler is sought, and the handler before its argument is judged. The
// reference is recorded only once all have passed.
bool FieldCodec<Binding>::Check(const Json& v, CheckContext& ctx) {
  if (!v.is_object()) {
    return ctx.Expected(R"({"target": PATH, "component": TYPE, "handler": NAME, "arg": INT})", v);
  }
  // Refusing other keys turns a misspelt "arg" into an error instead of a binding that silently
  // lacks its argument.
  for (const auto& [key, value] : v.items()) {
    if (key != "target" && key != "component" && key != "handler" && key != "arg") {
      return ctx.Fail("unknown binding key \"" + key + "\"");
    }
  }
  // `contains` must precede each access, because indexing a const object by an absent key is
  // undefined.
  if (!v.contains("target") || !v["target"].is_string() || !v.contains("component") ||
      !v["component"].is_string() || !v.contains("handler") || !v["handler"].is_string()) {
    return ctx.Fail("a binding needs \"target\", \"component\" and \"handler\" texts");
  }
  const std::string typeName = v["component"].get<std::string>();
  const ComponentType* type = ctx.registry.Find(typeName);
  if (type == nullptr) {
    return ctx.Fail("unknown component type \"" + typeName + "\" in binding");
  }
  const std::string handlerName = v["handler"].get<std::string>();
  const HandlerInfo* handler = type->FindHandler(handlerName);
  if (handler == nullptr) {
    return ctx.Fail(typeName + " has no handler \"" + handlerName + "\"");
  }
  const bool hasArg = v.contains("arg");
  if (hasArg && !FieldCodec<int>::Check(v["arg"], ctx)) {
    // Written straight to `error`, because Fail keeps the first message and would drop this longer
    // one.
    ctx.error = "binding \"arg\": " + ctx.error;
    return false;
  }
  // Refuses both mismatches: an argument the handler does not take, and a missing one it needs.
  if (handler->hasArg != hasArg) {
    return ctx.Fail(typeName + "." + handlerName +
                    (handler->hasArg ? " needs an \"arg\"" : " takes no \"arg\""));
  }
  ctx.needs.push_back({RefNeed::Kind::Component, v["target"].get<std::string>(), typeName, nullptr});
  return true;
}

void FieldCodec<Binding>::Read(const Json& v, Binding& out, LinkContext& link) {
  const ComponentType* type = link.GetRegistry().Find(v["component"].get<std::string>());
  // Cleared first, so that an early return or a failed lookup leaves no old target behind; Invoke
  // does nothing without one.
  out = {};
  if (type == nullptr) {
    return;
  }
  out.handler = type->FindHandler(v["handler"].get<std::string>());
  out.arg = v.contains("arg") ? v["arg"].get<int>() : 0;
  if (SceneObject* object = link.ResolveObject(v["target"].get<std::string>())) {
    for (const auto& component : object->Components()) {
      // typeid on the reference gives the component's dynamic type, so a class derived from the
      // named one does not match, in line with NeedMetBy. When the object has several components
      // of the type, the first is bound.
      if (const Component& c = *component; std::type_index(typeid(c)) == type->Type()) {
        out.target = Ref<Component>(object->Ref(), component.get());
        break;
      }
    }
  }
}

}  // namespace ink

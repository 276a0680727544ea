#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/color.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/field_channels.hpp"
#include "platform/data/json_reader.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/scene_object.hpp"

// The component registry: each component type declares, in one table next to its class, its name,
// its fields (JSON key -> member; the member's initialiser is the default) and its handlers (the
// operations buttons and toggles may be bound to, with an optional integer argument).
//
//   ComponentType SceneFader::Describe() {
//     return ComponentType::Of<SceneFader>("SceneFader")
//         .Field("img", &SceneFader::img)
//         .Field("curve", &SceneFader::curve)
//         .Handler("FadeToNextScene", &SceneFader::FadeToNextScene);
//   }
//
// The loader checks every field's JSON shape and every reference while it reads a file, so a scene
// that loads instantiates without errors. A field declared with AnimatedField is also one that
// animation tracks can drive, channel by channel, as its type's FieldChannels describe.

namespace ink {

struct ObjectDef;
class Registry;

// An object template (prefab) that a component copies at run time. Immutable; owned by the data library.
class Template {
 public:
  Template() = default;
  explicit Template(const ObjectDef* def) : def_(def) {}
  const ObjectDef* Def() const { return def_; }
  explicit operator bool() const { return def_ != nullptr; }

 private:
  const ObjectDef* def_ = nullptr;
};

// A reference a field's value makes, checked against the scene when a file is read.
struct RefNeed {
  enum class Kind { Object, Component, Template };
  Kind kind = Kind::Object;
  std::string path;           // object path (see the loader for the path rules) or template name
  std::string componentType;  // for Kind::Component: a readable name of the component needed
  // For Kind::Component: whether a component (a registered type's prototype) is of the needed type.
  bool (*accepts)(const Component&) = nullptr;
};

// Collects what a field check finds: the first shape error, and the references to resolve.
struct CheckContext {
  const Registry& registry;
  std::vector<RefNeed>& needs;
  std::string error;  // empty while the value is fine

  bool Fail(std::string message) {
    if (error.empty()) {
      error = std::move(message);
    }
    return false;
  }
  // Fails with the one wording of a value of the wrong shape: "expected WHAT, got FOUND".
  bool Expected(std::string_view what, const Json& found) {
    return Fail(DataError::ExpectedReason(what, DescribeFound(found)));
  }
};

// Resolves references while a scene or a template is instantiated. Every reference was checked
// when the file was read, so resolution does not fail for loaded data.
class LinkContext {
 public:
  virtual ~LinkContext() = default;
  virtual SceneObject* ResolveObject(std::string_view path) = 0;
  virtual const ObjectDef* ResolveTemplate(std::string_view name) = 0;
  virtual const Registry& GetRegistry() const = 0;
};

// How a member type is read from JSON. Specialise it next to a type that is used as a field:
//   static bool Check(const Json& value, CheckContext& ctx);  // shape only; false with ctx.error set
//   static void Read(const Json& value, T& out, LinkContext& link);
template <class T>
struct FieldCodec;

// Names for an enum used as a field, as a list of {name, value} pairs:
//   template <> struct EnumNames<BodyType> { static constexpr std::pair<const char*, BodyType> kValues[] =
//   {...}; };
template <class E>
struct EnumNames;

// The animatable view of a field: its value as float channels (see FieldChannels).
struct FieldAnimation {
  ChannelShape shape;
  std::function<void(const Component&, float* channels)> get;  // writes shape.count channels
  std::function<void(Component&, const float* channels)> set;  // reads shape.count channels
};

// The values a numeric field allows, both ends included: every number of the field's value (each of
// a vector's or a range's numbers) must lie within it. Counts, sizes, rates and lifetimes carry one,
// so data cannot make a component allocate or loop without bound.
struct Range {
  double lo;
  double hi;

  // Whether every number in `value` (a number, or a list of them at any depth) is within the range;
  // false with the one wording "expected a number from LO to HI, got FOUND" in ctx otherwise.
  bool Check(const Json& value, CheckContext& ctx) const;
};

struct FieldInfo {
  std::string key;
  std::function<bool(const Json&, CheckContext&)> check;
  std::function<void(Component&, const Json&, LinkContext&)> read;
  std::optional<FieldAnimation> animation;  // for fields declared with AnimatedField
};

struct HandlerInfo {
  std::string name;
  bool hasArg = false;  // the binding must supply an integer argument
  std::function<void(Component&, int)> call;
};

class ComponentType {
 public:
  template <class T>
  static ComponentType Of(std::string name) {
    ComponentType type;
    type.name_ = std::move(name);
    type.type_ = std::type_index(typeid(T));
    type.create_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    type.prototype_ = std::make_shared<T>();
    type.accepts_ = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    return type;
  }

  template <class C, class M>
  ComponentType& Field(std::string key, M C::*member) {
    fields_.push_back({std::move(key),
                       [](const Json& v, CheckContext& ctx) { return FieldCodec<M>::Check(v, ctx); },
                       [member](Component& c, const Json& v, LinkContext& link) {
                         FieldCodec<M>::Read(v, static_cast<C&>(c).*member, link);
                       },
                       std::nullopt});
    return *this;
  }
  // A numeric field whose every number must lie within `range` (see Range).
  template <class C, class M>
  ComponentType& Field(std::string key, M C::*member, Range range) {
    Field(std::move(key), member);
    fields_.back().check = [range](const Json& v, CheckContext& ctx) {
      return FieldCodec<M>::Check(v, ctx) && range.Check(v, ctx);
    };
    return *this;
  }
  // A field that is loaded like any other and that animation tracks may drive through the member.
  template <class C, class M>
  ComponentType& AnimatedField(std::string key, M C::*member) {
    Field(std::move(key), member);
    fields_.back().animation = FieldAnimation{
        FieldChannels<M>::kShape,
        [member](const Component& c, float* out) {
          FieldChannels<M>::Get(static_cast<const C&>(c).*member, out);
        },
        [member](Component& c, const float* in) { FieldChannels<M>::Set(static_cast<C&>(c).*member, in); }};
    return *this;
  }
  // A field loaded through the member and animated through a getter and a setter.
  template <class C, class M>
  ComponentType& AnimatedField(std::string key, M C::*member, M (C::*getter)() const, void (C::*setter)(M)) {
    Field(std::move(key), member);
    fields_.back().animation =
        FieldAnimation{FieldChannels<M>::kShape,
                       [getter](const Component& c, float* out) {
                         FieldChannels<M>::Get((static_cast<const C&>(c).*getter)(), out);
                       },
                       [getter, setter](Component& c, const float* in) {
                         C& component = static_cast<C&>(c);
                         M value = (component.*getter)();
                         FieldChannels<M>::Set(value, in);
                         (component.*setter)(value);
                       }};
    return *this;
  }
  // A member of a member struct, under a key of its own in the component's fields:
  //   .Field("friction", &Collider2D::material, &ColliderMaterial::friction)
  template <class C, class S, class M>
  ComponentType& Field(std::string key, S C::*outer, M S::*inner) {
    fields_.push_back({std::move(key),
                       [](const Json& v, CheckContext& ctx) { return FieldCodec<M>::Check(v, ctx); },
                       [outer, inner](Component& c, const Json& v, LinkContext& link) {
                         FieldCodec<M>::Read(v, (static_cast<C&>(c).*outer).*inner, link);
                       },
                       std::nullopt});
    return *this;
  }
  // Marks a type whose size follows its object's world scale (a collider): the loader refuses an
  // object of it whose scale, times its parents', is not positive or is absurdly large.
  ComponentType& SizedByScale() {
    isSizedByScale_ = true;
    return *this;
  }
  template <class C>
  ComponentType& Handler(std::string name, void (C::*op)()) {
    handlers_.push_back({std::move(name), false, [op](Component& c, int) { (static_cast<C&>(c).*op)(); }});
    return *this;
  }
  // A bool handler is bound with an integer argument: 0 is false, anything else true.
  template <class C>
  ComponentType& Handler(std::string name, void (C::*op)(bool)) {
    handlers_.push_back(
        {std::move(name), true, [op](Component& c, int arg) { (static_cast<C&>(c).*op)(arg != 0); }});
    return *this;
  }
  template <class C>
  ComponentType& Handler(std::string name, void (C::*op)(int)) {
    handlers_.push_back(
        {std::move(name), true, [op](Component& c, int arg) { (static_cast<C&>(c).*op)(arg); }});
    return *this;
  }

  const std::string& Name() const { return name_; }
  std::type_index Type() const { return type_; }
  std::unique_ptr<Component> Create() const { return create_(); }
  // A default-constructed instance, never attached: for type tests and for the defaults of fields.
  const Component& Prototype() const { return *prototype_; }
  // Whether a component is of this type (or of a type derived from it).
  bool Accepts(const Component& component) const { return accepts_(component); }
  bool IsSizedByScale() const { return isSizedByScale_; }
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view key) const;
  const HandlerInfo* FindHandler(std::string_view name) const;

 private:
  ComponentType() : type_(typeid(void)) {}

  std::string name_;
  std::type_index type_;
  std::function<std::unique_ptr<Component>()> create_;
  std::shared_ptr<const Component> prototype_;
  bool (*accepts_)(const Component&) = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<HandlerInfo> handlers_;
  bool isSizedByScale_ = false;
};

class Registry {
 public:
  // Adds a type; a second type of the same name or C++ type is a programming error (throws).
  void Add(ComponentType type);
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  template <class T>
  const ComponentType* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  // The registered type of a live component (its most derived registered class).
  const ComponentType* TypeOf(const Component& component) const {
    return Find(std::type_index(typeid(component)));
  }
  const std::vector<ComponentType>& Types() const { return types_; }

 private:
  std::vector<ComponentType> types_;
  std::unordered_map<std::string, std::size_t> byName_;
  std::unordered_map<std::type_index, std::size_t> byType_;
};

// A button or toggle event bound in the data to a handler of a component on a scene object:
//   {"target": "/SceneFader", "component": "SceneFader", "handler": "FadeToScene", "arg": 3}
// The target is held weakly: a binding to a removed object does nothing.
struct Binding {
  Ref<Component> target;
  const HandlerInfo* handler = nullptr;
  int arg = 0;

  void Invoke() const {
    if (Component* c = target.Get(); c != nullptr && handler != nullptr) {
      handler->call(*c, arg);
    }
  }
};

// ---- Codecs of the basic field types ---------------------------------------------------------------

template <>
struct FieldCodec<bool> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, bool& out, LinkContext&) { out = v.get<bool>(); }
};
template <>
struct FieldCodec<int> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, int& out, LinkContext&) { out = v.get<int>(); }
};
template <>
struct FieldCodec<float> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, float& out, LinkContext&) { out = v.get<float>(); }
};
template <>
struct FieldCodec<std::string> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, std::string& out, LinkContext&) { out = v.get<std::string>(); }
};
template <>
struct FieldCodec<Vec2> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, Vec2& out, LinkContext&);
};
template <>
struct FieldCodec<Vec3> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, Vec3& out, LinkContext&);
};
// [r, g, b] or [r, g, b, a], floats 0..1.
template <>
struct FieldCodec<Color> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, Color& out, LinkContext&);
};
// An object path; null leaves the reference empty.
template <>
struct FieldCodec<ObjectRef> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, ObjectRef& out, LinkContext& link);
};
// A template (prefab) by name; null leaves it empty.
template <>
struct FieldCodec<Template> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, Template& out, LinkContext& link);
};
template <>
struct FieldCodec<Binding> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, Binding& out, LinkContext& link);
};

// A component of type T on the object at a path; null leaves it empty.
template <class T>
struct FieldCodec<Ref<T>> {
  static bool Check(const Json& v, CheckContext& ctx) {
    if (v.is_null()) {
      return true;
    }
    if (!v.is_string()) {
      return ctx.Expected("an object path (text) or null", v);
    }
    const ComponentType* type = ctx.registry.template Find<T>();
    ctx.needs.push_back({RefNeed::Kind::Component, v.get<std::string>(),
                         type != nullptr ? type->Name() : typeid(T).name(),
                         [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }});
    return true;
  }
  static void Read(const Json& v, Ref<T>& out, LinkContext& link) {
    if (v.is_null()) {
      out = {};
      return;
    }
    SceneObject* object = link.ResolveObject(v.get<std::string>());
    out = object != nullptr ? object->GetRef<T>() : Ref<T>{};
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Check(const Json& v, CheckContext& ctx) {
    if (!v.is_array()) {
      return ctx.Expected("a list", v);
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!FieldCodec<T>::Check(v[i], ctx)) {
        ctx.error = "item " + std::to_string(i) + ": " + ctx.error;
        return false;
      }
    }
    return true;
  }
  static void Read(const Json& v, std::vector<T>& out, LinkContext& link) {
    out.clear();
    out.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      FieldCodec<T>::Read(v[i], out[i], link);
    }
  }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static bool Check(const Json& v, CheckContext& ctx) {
    return FindNamed(v, EnumNames<E>::kValues) != nullptr ||
           ctx.Expected(OneOfNames(EnumNames<E>::kValues), v);
  }
  static void Read(const Json& v, E& out, LinkContext&) { out = FindNamed(v, EnumNames<E>::kValues)->second; }
};

}  // namespace ink

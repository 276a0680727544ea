#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/color.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/data_error.hpp"

// The one JSON reader of the game's data files: scenes and prefabs, art, animation controllers and
// sound descriptions all parse and walk their JSON with it, and report every problem as a DataError
// in its one format (data_error.hpp):
//
//   art/icons.json: Star: layers[0].parts[1].radius: expected a number from -10000 to 10000, got 1e+300
//
// A JsonNode is a value with its place in the file: the file, the object path (the scene object or
// the named thing the reader is in) and the JSON path below it, which grows as the reader descends
// (".key", "[index]"). Its typed accessors check the value's shape and throw with the node's site.

namespace ink {

using Json = nlohmann::json;

// Parses a file's text. Throws DataError with the line and column of a syntax error.
Json ParseJson(std::string_view text, const std::string& file);

// A value as a message shows what was found: short JSON ("fast", 2.5, 1e+300, [1, 0], {"a": 1}),
// with a long value cut short ("[1, 2, 3, ...]").
std::string DescribeFound(const Json& value);

// A JSON number that converts to a float without overflow (a larger double would be undefined behaviour).
bool IsFloatNumber(const Json& v);

// Tables of names: arrays of {name, value} pairs (enum names, EnumNames<E>::kValues) or of structs
// with a `name` member (a table of part types and their readers).
template <class Entry>
std::string_view NameOf(const Entry& entry) {
  if constexpr (requires { entry.first; }) {
    return entry.first;
  } else {
    return entry.name;
  }
}

// The entry of `table` whose name the value is (a text); null for any other value.
template <class Table>
auto FindNamed(const Json& value, const Table& table) -> decltype(&*std::begin(table)) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    for (const auto& entry : table) {
      if (NameOf(entry) == text) {
        return &entry;
      }
    }
  }
  return nullptr;
}

// "one of: a, b, c", what a value from a table of names is expected to be.
template <class Table>
std::string OneOfNames(const Table& table) {
  std::string names = "one of: ";
  bool isFirst = true;
  for (const auto& entry : table) {
    names += isFirst ? "" : ", ";
    names += NameOf(entry);
    isFirst = false;
  }
  return names;
}

class JsonNode {
 public:
  // The root of what a reader walks, reported at `place`: its file and object path, and its field
  // as the start of the JSON path. The place must outlive the node and every node read from it.
  JsonNode(const Json& value, const DataSite& place) : value_(&value), place_(&place), field_(place.field) {}

  const Json& Value() const { return *value_; }
  // The JSON path below the place ("layers[0].parts[1]"; empty at the place itself).
  const std::string& Field() const { return field_; }
  DataSite Site() const { return {place_->file, place_->objectPath, field_}; }

  // The value under `key` of an object; none when it is absent.
  std::optional<JsonNode> Find(std::string_view key) const;
  // The value under `key`; fails with "KEY: missing" when it is absent.
  JsonNode Required(std::string_view key) const;
  // Item `index` of a list (within its size).
  JsonNode Item(std::size_t index) const;
  std::size_t Size() const { return value_->size(); }

  [[noreturn]] void Fail(std::string_view reason) const;
  // Fails with "expected WHAT, got FOUND".
  [[noreturn]] void Expected(std::string_view what) const;
  // Fails with "CONSTRAINT, got FOUND": a value of the right type that breaks a rule of its own
  // ("must be greater than 0").
  [[noreturn]] void Rejected(std::string_view constraint) const;

  // An object, else "expected WHAT".
  const JsonNode& Object(std::string_view what = "an object") const;
  // An object of only these keys: any other fails at its own site with "unknown field", or
  // "unknown field for OWNER" when an owner is given ("for a circle").
  const JsonNode& OnlyKeys(std::span<const std::string_view> keys, std::string_view owner = {}) const;
  const JsonNode& OnlyKeys(std::initializer_list<std::string_view> keys, std::string_view owner = {}) const {
    return OnlyKeys(std::span<const std::string_view>(keys.begin(), keys.size()), owner);
  }
  // A list of at least `fewest` items, else "expected WHAT".
  const JsonNode& List(std::string_view what = "a list", std::size_t fewest = 0) const;

  std::string Text(std::string_view what = "a text") const;
  bool Flag() const;  // true or false
  // Any number a float holds, else "expected WHAT".
  float Number(std::string_view what = "a number") const;
  // A number from `min` to `max` (compared as floats), else "expected a number from MIN to MAX".
  float Number(float min, float max) const;
  // A whole number from `min` to `max`.
  int Integer(int min, int max) const;
  // [x, y], each a number from `min` to `max` (reported at "[0]", "[1]").
  Vec2 Point(float min, float max) const;
  // [x, y] or [x, y, z] of float numbers; a missing z is `missingZ`.
  Vec3 Vector(float missingZ) const;
  // A gray level, [r, g, b] or [r, g, b, a], components from 0 to 1; alpha 1 when not given.
  Color Colour() const;

  // The entry of a table of names (see FindNamed) that the value names, else "expected one of: ...".
  template <class Table>
  const auto& OneOf(const Table& table) const {
    const auto* entry = FindNamed(*value_, table);
    if (entry == nullptr) {
      Expected(OneOfNames(table));
    }
    return *entry;
  }
  // The value of an enum table entry.
  template <class E, std::size_t N>
  E Enum(const std::pair<const char*, E> (&table)[N]) const {
    return OneOf(table).second;
  }

 private:
  JsonNode(const Json& value, const DataSite& place, std::string field)
      : value_(&value), place_(&place), field_(std::move(field)) {}
  std::string KeyField(std::string_view key) const;

  const Json* value_;
  const DataSite* place_;
  std::string field_;
};

}  // namespace ink

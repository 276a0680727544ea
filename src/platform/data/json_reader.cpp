/*
 * Parses data files into JSON and gives readers typed access to it that fails with the position of
 * the problem. ParseJson turns a syntax error into a line and column; after that a JsonNode pairs
 * a value with its path, and Find, Required and Item make child nodes with a longer path. The
 * typed accessors test a value's shape before they convert it, and on a mismatch throw a DataError
 * that quotes the value as DescribeFound shortens it. Nodes hold pointers to the parsed JSON,
 * which must therefore outlive them.
 */
#include "platform/data/json_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ink {

namespace {

// Found values longer than this are cut: a message names the value, it does not quote the file.
constexpr std::size_t kMaxFoundLength = 40;

std::string FormatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Appends `value` as short JSON, stopping once `out` is longer than the limit.
void Describe(const Json& value, std::string& out) {
  if (out.size() > kMaxFoundLength) {
    return;
  }
  if (value.is_array() || value.is_object()) {
    const bool isList = value.is_array();
    out += isList ? '[' : '{';
    bool isFirst = true;
    // For a list, items() gives the index as the key, which is why keys are written for objects
    // only.
    for (const auto& [key, item] : value.items()) {
      out += isFirst ? "" : ", ";
      isFirst = false;
      if (!isList) {
        out += Json(key).dump();
        out += ": ";
      }
      Describe(item, out);
      if (out.size() > kMaxFoundLength) {
        // The closing bracket can be left out here, since DescribeFound cuts a text of this length
        // anyway.
        return;
      }
    }
    out += isList ? ']' : '}';
  } else if (value.is_number_float()) {
    out += FormatNumber(value.get<double>());
  } else {
    out += value.dump();
  }
}

}  // namespace

Json ParseJson(std::string_view text, const std::string& file) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // e.byte counts from 1 and names the last character read (one past the end at the end of text).
    const std::size_t at = std::min(e.byte == 0 ? 0 : e.byte - 1, text.size());
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    // The search starts before `at`, so an error on a newline counts as part of the line it ends.
    // At 0 there is nothing before it, and at - 1 would wrap around.
    const std::size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 == 0
    const std::string what = e.what();
    // The parser's text has its own position between "parse error" and the next ": "; only the
    // reason after that is kept. If either mark is absent, the whole text is used.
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

std::string DescribeFound(const Json& value) {
  std::string text;
  Describe(value, text);
  if (text.size() > kMaxFoundLength) {
    // 37 characters and the three dots make exactly the limit of 40.
    text.resize(kMaxFoundLength - 3);
    text += "...";
  }
  return text;
}

// Integers need no range test: even the largest 64-bit one, about 1.8e19, is far below the float
// limit of about 3.4e38.
bool IsFloatNumber(const Json& v) {
  return v.is_number() &&
         (!v.is_number_float() || std::fabs(v.get<double>()) <= std::numeric_limits<float>::max());
}

std::string JsonNode::KeyField(std::string_view key) const {
  std::string field = field_;
  // No dot at the start of a path: "radius" at the place itself, "parts[1].radius" below it.
  if (!field.empty()) {
    field += '.';
  }
  field += key;
  return field;
}

std::optional<JsonNode> JsonNode::Find(std::string_view key) const {
  // On a value that is not an object, find gives end(), so the key counts as absent.
  const auto it = value_->find(key);
  if (it == value_->end()) {
    return std::nullopt;
  }
  return JsonNode(*it, *place_, KeyField(key));
}

JsonNode JsonNode::Required(std::string_view key) const {
  const auto it = value_->find(key);
  if (it == value_->end()) {
    throw DataError({place_->file, place_->objectPath, KeyField(key)}, "missing");
  }
  return JsonNode(*it, *place_, KeyField(key));
}

JsonNode JsonNode::Item(std::size_t index) const {
  return JsonNode((*value_)[index], *place_, field_ + "[" + std::to_string(index) + "]");
}

void JsonNode::Fail(std::string_view reason) const {
  throw DataError(Site(), reason);
}

void JsonNode::Expected(std::string_view what) const {
  throw DataError(Site(), what, DescribeFound(*value_));
}

void JsonNode::Rejected(std::string_view constraint) const {
  Fail(std::string(constraint) + ", got " + DescribeFound(*value_));
}

const JsonNode& JsonNode::Object(std::string_view what) const {
  if (!value_->is_object()) {
    Expected(what);
  }
  return *this;
}

const JsonNode& JsonNode::OnlyKeys(std::span<const std::string_view> keys, std::string_view owner) const {
  for (const auto& [key, value] : value_->items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      throw DataError({place_->file, place_->objectPath, KeyField(key)},
                      owner.empty() ? "unknown field" : "unknown field for " + std::string(owner));
    }
  }
  return *this;
}

const JsonNode& JsonNode::List(std::string_view what, std::size_t fewest) const {
  if (!value_->is_array() || value_->size() < fewest) {
    Expected(what);
  }
  return *this;
}

std::string JsonNode::Text(std::string_view what) const {
  if (!value_->is_string()) {
    Expected(what);
  }
  return value_->get<std::string>();
}

bool JsonNode::Flag() const {
  if (!value_->is_boolean()) {
    Expected("true or false");
  }
  return value_->get<bool>();
}

float JsonNode::Number(std::string_view what) const {
  if (!IsFloatNumber(*value_)) {
    Expected(what);
  }
  return value_->get<float>();
}

float JsonNode::Number(float min, float max) const {
  if (!value_->is_number()) {
    Expected("a number");
  }
  // A number too large for a float becomes infinity, so it fails the test below and the message
  // names the range. With a range of -10000 to 10000, 1e300 takes this way, and so does -1e300,
  // which then fails at the upper end.
  const float value = IsFloatNumber(*value_) ? value_->get<float>() : std::numeric_limits<float>::infinity();
  if (!(value >= min && value <= max)) {
    Expected("a number from " + FormatNumber(min) + " to " + FormatNumber(max));
  }
  return value;
}

int JsonNode::Integer(int min, int max) const {
  // A number written with a fraction, such as 3.0, is stored as floating point and refused, even
  // when its value is whole.
  if (!value_->is_number_integer()) {
    Expected("a whole number");
  }
  // Read wide and compared before narrowing, so 3000000000 is refused instead of changing its
  // value in an int.
  const auto value = value_->get<long long>();
  if (value < min || value > max) {
    Expected("a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return static_cast<int>(value);
}

Vec2 JsonNode::Point(float min, float max) const {
  if (!value_->is_array() || value_->size() != 2) {
    Expected("[x, y]");
  }
  return {Item(0).Number(min, max), Item(1).Number(min, max)};
}

Vec3 JsonNode::Vector(float missingZ) const {
  const Json& v = *value_;
  if (!v.is_array() || v.size() < 2 || v.size() > 3 || !std::all_of(v.begin(), v.end(), IsFloatNumber)) {
    Expected("[x, y] or [x, y, z]");
  }
  return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : missingZ};
}

Color JsonNode::Colour() const {
  const Json& v = *value_;
  // The preset 1 in the last place is the alpha of a gray level or of [r, g, b]: 0.5 gives 0.5,
  // 0.5, 0.5, 1.
  float c[4] = {1, 1, 1, 1};
  if (v.is_number()) {
    c[0] = c[1] = c[2] = Number();
  } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      c[i] = Item(i).Number();
    }
  } else {
    Expected("a gray level, [r, g, b] or [r, g, b, a]");
  }
  if (std::any_of(std::begin(c), std::end(c), [](float x) { return x < 0 || x > 1; })) {
    Rejected("colour components must be from 0 to 1");
  }
  return {c[0], c[1], c[2], c[3]};
}

}  // namespace ink

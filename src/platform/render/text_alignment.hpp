#pragma once

#include <utility>

#include "platform/data/registry.hpp"

namespace ink {

// Where a laid-out line sits horizontally: against the left or right edge of its box, or centred
// in it (for a text without a box, against or on its origin).
enum class TextAlignment { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::pair<const char*, TextAlignment> kValues[] = {
      {"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right}};
};

// Where the block of laid-out lines sits vertically in its box: against its top or bottom edge, or
// centred in it. A text that grows (a typed reveal) keeps its first line in place only at the top.
enum class TextVerticalAlignment { Top, Middle, Bottom };

template <>
struct EnumNames<TextVerticalAlignment> {
  static constexpr std::pair<const char*, TextVerticalAlignment> kValues[] = {
      {"Top", TextVerticalAlignment::Top},
      {"Middle", TextVerticalAlignment::Middle},
      {"Bottom", TextVerticalAlignment::Bottom}};
};

}  // namespace ink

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

}  // namespace ink

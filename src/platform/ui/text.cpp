#include "platform/ui/text.hpp"

#include <charconv>

namespace ink {

namespace {
// Room for the short texts the game shows (numbers, an angle, a level name) without reallocating.
constexpr std::size_t kReservedChars = 32;
}  // namespace

void Text::OnCreate() {
  text_.reserve(kReservedChars);
}

void Text::SetText(std::string_view text) {
  if (text_ != text) {
    text_.assign(text);
  }
}

void Text::SetNumber(int number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  SetText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

ComponentType Text::Describe() {
  return ComponentType::Of<Text>("Text")
      .Field("text", &Text::text_)
      .Field("fontSize", &Text::fontSize, Range{0, 1000})
      .AnimatedField("color", &Text::color)
      .Field("alignment", &Text::alignment)
      .Field("sortingOrder", &Text::sortingOrder)
      .Handler("SetNumber", &Text::SetNumber);
}

}  // namespace ink

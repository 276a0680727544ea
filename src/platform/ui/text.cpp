#include "platform/ui/text.hpp"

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

ComponentType Text::Describe() {
  return ComponentType::Of<Text>("Text")
      .Field("text", &Text::text_)
      .Field("fontSize", &Text::fontSize, Range{0, 1000})
      .AnimatedField("color", &Text::color)
      .Field("alignment", &Text::alignment)
      .Field("verticalAlignment", &Text::verticalAlignment)
      .Field("sortingOrder", &Text::sortingOrder);
}

}  // namespace ink

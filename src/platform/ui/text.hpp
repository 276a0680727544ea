#pragma once

#include <string>
#include <string_view>

#include "platform/base/color.hpp"
#include "platform/data/registry.hpp"
#include "platform/render/text_alignment.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// A line (or lines) of text. On an object with a RectTransform it is laid out in that rectangle,
// aligned horizontally and centred vertically; on any other object it is a world-space text placed at
// the object's origin (Left starts there, Center is centred on it, Right ends there). The text is UTF-8;
// <b>...</b> marks bold runs.
class Text : public Component {
 public:
  float fontSize = 40;  // line height in the object's local units (UI units under a canvas)
  Color color{0, 0, 0, 1};
  TextAlignment alignment = TextAlignment::Center;
  int sortingOrder = 0;  // a world-space text draws among sprites by this order; UI texts ignore it

  const std::string& GetText() const { return text_; }
  // Replaces the text. Setting the text it already shows changes nothing and allocates nothing, so
  // per-frame readouts may call it every frame.
  void SetText(std::string_view text);
  // Shows an integer in decimal (a handler for buttons and toggles to bind, with the number).
  void SetNumber(int number);

  static ComponentType Describe();

 protected:
  void OnCreate() override;

 private:
  std::string text_;
};

}  // namespace ink

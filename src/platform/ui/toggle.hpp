#pragma once

#include <vector>

#include "platform/data/registry.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/selectable.hpp"

namespace ink {

class Toggle;

// Makes its toggles exclusive: switching one on switches the others of the group off. With
// `isOffAllowed` false (the default) a click on the toggle that is on leaves it on, so one stays on.
class ToggleGroup : public Component {
 public:
  bool isOffAllowed = false;

  // The toggles that name this group, in the order they joined (scene order for loaded scenes).
  const std::vector<Toggle*>& Toggles() const { return toggles_; }

  static ComponentType Describe();

 private:
  friend class Toggle;
  void Join(Toggle& toggle);
  void Leave(Toggle& toggle);
  // Switches every other toggle of the group off (each runs its own change handlers).
  void TurnOthersOff(const Toggle& on);

  std::vector<Toggle*> toggles_;
};

// How SetIsOn treats a value the toggle already has.
enum class ToggleNotify {
  OnChange,  // nothing happens: no handler runs
  Always,    // the handlers run as for a change (a shop re-applying the item that is already chosen)
};

// A UI toggle: a click flips `isOn` (a toggle of a group that does not allow off only switches on).
// After each change, in this order: the other toggles of its group are switched off (their handlers
// run first), then `onValueChanged` runs, and, when it is now on, `onSwitchedOn`. The bindings carry
// their own argument from the data (a colour number, say), not the new value.
class Toggle : public Selectable {
 public:
  Ref<ToggleGroup> group;               // none: a free toggle
  Ref<Image> graphic;                   // enabled while on (a check mark); none: no picture
  std::vector<Binding> onValueChanged;  // after every change, either way
  std::vector<Binding> onSwitchedOn;    // after every change to on

  bool IsOn() const { return isOn_; }
  // Sets the value from code (works when not interactable too); see ToggleNotify.
  void SetIsOn(bool on, ToggleNotify notify = ToggleNotify::OnChange);
  // The pointer's click: flips the value when clickable, as described above.
  void Click() override;

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ShowState() const;

  bool isOn_ = false;
  ToggleGroup* joined_ = nullptr;  // the group this toggle is listed in; groups outlive no member
};

}  // namespace ink

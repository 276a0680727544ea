#include "platform/ui/toggle.hpp"

#include <algorithm>

namespace ink {

namespace {
// By index: a handler may change the list (a binding to a removed object just does nothing).
void InvokeAll(const std::vector<Binding>& bindings) {
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    bindings[i].Invoke();
  }
}
}  // namespace

void ToggleGroup::Join(Toggle& toggle) {
  if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) {
    toggles_.push_back(&toggle);
  }
}

void ToggleGroup::Leave(Toggle& toggle) {
  std::erase(toggles_, &toggle);
}

void ToggleGroup::TurnOthersOff(const Toggle& on) {
  // By index over a copy-free list: a handler may not add members (members join at creation).
  for (std::size_t i = 0; i < toggles_.size(); ++i) {
    if (toggles_[i] != &on && toggles_[i]->IsOn()) {
      toggles_[i]->SetIsOn(false);
    }
  }
}

ComponentType ToggleGroup::Describe() {
  return ComponentType::Of<ToggleGroup>("ToggleGroup").Field("isOffAllowed", &ToggleGroup::isOffAllowed);
}

void Toggle::ShowState() const {
  if (Image* image = graphic.Get()) {
    image->SetEnabled(isOn_);
  }
}

void Toggle::OnCreate() {
  ShowState();
  if (ToggleGroup* g = group.Get()) {
    joined_ = g;
    g->Join(*this);
    if (isOn_) {
      g->TurnOthersOff(*this);  // the data may switch on two members: the later one wins, silently
    }
  }
}

void Toggle::OnDestroy() {
  // The group's object may be destroyed in the same sweep: only leave a group that still exists.
  if (ToggleGroup* g = group.Get(); g != nullptr && g == joined_) {
    g->Leave(*this);
  }
  joined_ = nullptr;
}

void Toggle::SetIsOn(bool on, ToggleNotify notify) {
  if (on == isOn_ && notify == ToggleNotify::OnChange) {
    return;
  }
  isOn_ = on;
  ShowState();
  if (on) {
    if (ToggleGroup* g = group.Get()) {
      g->TurnOthersOff(*this);
    }
  }
  InvokeAll(onValueChanged);
  if (on) {
    InvokeAll(onSwitchedOn);
  }
}

void Toggle::Click() {
  if (!IsClickable()) {
    return;
  }
  const ToggleGroup* g = group.Get();
  if (isOn_ && g != nullptr && !g->isOffAllowed) {
    return;  // the group keeps one on
  }
  SetIsOn(!isOn_);
}

ComponentType Toggle::Describe() {
  return ComponentType::Of<Toggle>("Toggle")
      .Field("isOn", &Toggle::isOn_)
      .Field("isInteractable", &Toggle::isInteractable_)
      .Field("group", &Toggle::group)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Field("onSwitchedOn", &Toggle::onSwitchedOn);
}

}  // namespace ink

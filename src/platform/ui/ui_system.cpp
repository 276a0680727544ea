#include "platform/ui/ui_system.hpp"

namespace ink {

void UiSystem::RoutePointer() {}

}  // namespace ink

#pragma once
// The one registration entry point of the widget library: its script-visible types.

namespace LanternbrookUI {

void RegisterWidgetTypes();

}  // namespace LanternbrookUI

#pragma once

class QWidget;

namespace platform {

// The window's focus chain as Tab and Shift+Tab walk it, from the control that has the focus: the next (or
// previous) control in the window's order that the clerk can see and use. Passed over are controls that are
// hidden, disabled, take no Tab, or lie wholly under another part of the window drawn over them (a frame raised
// over them). In an option group only the chosen option is a stop (the first of the group in the window's
// order while none is chosen): Tab enters a group on its chosen option, the arrows move within it.
// nullptr when no other control can take the focus.
QWidget* nextTabStop(QWidget& window, bool next);

// Whether Tab stops on the control: shown, enabled, takes Tab, not wholly covered, and the group's stop when it
// is an option.
bool isTabStop(const QWidget& window, const QWidget& control);

}  // namespace platform

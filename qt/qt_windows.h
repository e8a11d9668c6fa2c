#pragma once

class QWidget;

namespace zarn {

// True where a program places its own windows (X11, Windows); false on Wayland, where the compositor
// places every window and a position set by the program is ignored.
bool CanPlaceWindows();

// Shows a window above its owner and makes it the active one, with the keyboard focus on the control
// that the window gave it. Also for a window already open: it comes to the front.
void ShowInFront(QWidget* window);

// The window that a message box or file dialog goes over: the program's modal dialog or active
// window when it has one, else `fallback` (the window that asked for it).
QWidget* DialogOwner(QWidget* fallback);

} // namespace zarn

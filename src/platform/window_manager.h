// Whether a window manager places and sizes the program's top-level windows.
#pragma once

#include <functional>

class QWidget;

namespace morlaine::platform {

// True when a window manager runs on the display (on X, one that announces itself as the
// desktop standard asks), or when the display is no X server: a Wayland compositor always
// manages windows. False on a bare X server, where a window asked to be maximised keeps its
// size unless the program fills the screen itself.
bool WindowManagerRunning();

} // namespace morlaine::platform

namespace morlaine::platform {

// Whether the X server that DISPLAY names answers a connection. Usable before the
// application exists.
bool XDisplayAnswers();

// Calls gone when the window system destroys widget's top-level window from outside the
// program (a kill of the window, a window manager that crashed taking it along): the
// program then has no window to show. For the life of widget.
void WatchDestroyFromOutside(QWidget *widget, std::function<void()> gone);

} // namespace morlaine::platform

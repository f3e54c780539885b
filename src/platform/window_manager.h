// Whether a window manager places and sizes the program's top-level windows.
#pragma once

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

} // namespace morlaine::platform

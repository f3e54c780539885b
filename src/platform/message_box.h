// Error message box with no owner window, and the error text it shows.
#pragma once

#include <QString>

#include <functional>

namespace morlaine::platform {

// The error text as a box shows it: at most 256 characters, with trailing control
// characters, blanks and full stops cut off.
QString TrimErrorText(const QString &text);

// Shows a modal box with no owner window, the trimmed text as message, the caption as
// title and a single OK button, and waits until it is closed. With a hook installed the
// hook is called instead and no box appears.
void ShowErrorBox(const QString &caption, const QString &text);

// Test hook: receives (caption, trimmed text) instead of a box being shown. An empty
// function restores the real box.
using ErrorBoxHook = std::function<void(const QString &caption, const QString &text)>;
void SetErrorBoxHook(ErrorBoxHook hook);

} // namespace morlaine::platform

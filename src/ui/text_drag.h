// The program's text boxes never drag their text out. From a press on the selected text the
// toolkit would start a drag of that text, which takes the pointer and runs an event loop
// of its own until a release; the box can be asked for another drag inside that loop, and
// the toolkit refuses it with a warning. So a left press without Shift first drops the
// selection: the press places the caret and starts selecting, as it does outside one;
// Shift still extends the selection.
#pragma once

class QMouseEvent;
class QPlainTextEdit;

namespace morlaine {

// For a box's own press handler, before the toolkit's.
void DropSelectionBeforePress(QPlainTextEdit &box, const QMouseEvent &event);

// For a box of the toolkit's own class: the same, from a filter on its viewport that the
// box owns.
void KeepTextFromDragging(QPlainTextEdit &box);

} // namespace morlaine

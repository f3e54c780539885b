/*
 * Clears a text box's selection just before a plain left press reaches the toolkit, by a direct
 * call or through an event filter.
 */
#include "ui/text_drag.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace morlaine {

namespace {

class TSelectionDropper final : public QObject {
public:
    explicit TSelectionDropper(QPlainTextEdit &box) : QObject(&box), box_(box) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress)
            DropSelectionBeforePress(box_, *static_cast<QMouseEvent *>(event));
        // The press is not consumed: the box still handles it, now with nothing selected.
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit &box_;
};

} // namespace

void DropSelectionBeforePress(QPlainTextEdit &box, const QMouseEvent &event) {
    if (event.button() == Qt::LeftButton && !(event.modifiers() & Qt::ShiftModifier) &&
        box.textCursor().hasSelection()) {
        QTextCursor cursor = box.textCursor();
        // textCursor() gives a copy, so the box changes only when the cursor is set back.
        cursor.clearSelection();
        box.setTextCursor(cursor);
    }
}

void KeepTextFromDragging(QPlainTextEdit &box) {
    // A scroll area's mouse events arrive at its viewport, not at the box.
    box.viewport()->installEventFilter(new TSelectionDropper(box));
}

} // namespace morlaine

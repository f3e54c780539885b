// The multi-line formula box: word wrap, no scroll bars, at most MaxLength characters
// whatever way they come in (typed, pasted, dropped), and Enter never inserts a line
// break: Enter and Shift+Enter go to the owner's key handler (key 13), which moves the
// focus; a key left at 13 by the handler is swallowed all the same. Line breaks that come
// in by pasting stay in the text. The box reports its exit and Enter to its owner as every
// text control of the window does (ui/entry_events.h). Its text is never dragged out: a
// press on selected text places the caret there like a press anywhere else. Pasting or
// dropping with no text to give inserts nothing.
#pragma once

#include "ui/entry_events.h"

#include <QPlainTextEdit>

namespace morlaine {

class TFormulaBox : public QPlainTextEdit, public TEntryEvents {
    Q_OBJECT
    Q_PROPERTY(int maxLength READ MaxLength WRITE setMaxLength)

public:
    explicit TFormulaBox(QWidget *parent = nullptr);

    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length);

    // The text as typed, every character as it stands (a non-breaking space stays one);
    // each line break, whatever the document keeps it as, is a '\n'.
    QString TypedText() const;

    // Caret after the first `position` characters (at the end when past it), nothing
    // selected.
    void SetCaret(int position);
    int CaretPosition() const;

protected:
    // Text comes in from the clipboards and drops as plain text; anything else, or no data
    // at all (an empty clipboard, or one whose owner has gone), inserts nothing.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void TrimToMaxLength();

    int maxLength_ = 32767;
    int lastInsertEnd_ = 0, lastAdded_ = 0;
    bool trimming_ = false;
};

} // namespace morlaine

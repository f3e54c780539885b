#include "ui/formula_box.h"
#include "ui/text_drag.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace morlaine {

TFormulaBox::TFormulaBox(QWidget *parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*removed*/, int added) {
                lastInsertEnd_ = position + added;
                lastAdded_ = added;
            });
    connect(document(), &QTextDocument::contentsChanged, this, &TFormulaBox::TrimToMaxLength);
}

void TFormulaBox::setMaxLength(int length) {
    maxLength_ = length;
    lastInsertEnd_ = lastAdded_ = document()->characterCount() - 1;
    TrimToMaxLength();
}

// Whatever the last change inserted beyond the limit is taken out again at the end of the
// insertion, so that the caret stays behind the part that was kept. Runs once the document
// and its layout have taken the change. The cut joins the change's own undo step: one undo
// takes back the insertion and the cut together, restoring the text from before it (as
// its own step, undoing the cut would bring back the excess, which is cut again at once,
// and nothing before it could ever be undone).
void TFormulaBox::TrimToMaxLength() {
    if (trimming_)
        return;
    const int length = document()->characterCount() - 1; // without the final separator
    const int excess = length - maxLength_;
    if (excess <= 0)
        return;
    const int end = std::clamp(lastInsertEnd_, 0, length);
    const int cut = std::min(excess, std::max(lastAdded_, 0));
    trimming_ = true;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    // A cut never keeps half of a character made of two UTF-16 units.
    const auto boundary = [this](int position) {
        return position > 0 && document()->characterAt(position - 1).isHighSurrogate()
                   ? position - 1
                   : position;
    };
    if (cut > 0) {
        cursor.setPosition(boundary(end - cut));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (document()->characterCount() - 1 > maxLength_) { // not made by the last insertion
        cursor.setPosition(boundary(maxLength_));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    trimming_ = false;
}

QString TFormulaBox::TypedText() const {
    // The document's plain text turns non-breaking spaces into blanks, and the formula
    // language refuses what it does not know: the raw text keeps them.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void TFormulaBox::SetCaret(int position) {
    QTextCursor cursor = textCursor();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(std::clamp(position, 0, end));
    setTextCursor(cursor);
}

int TFormulaBox::CaretPosition() const {
    return textCursor().position();
}

bool TFormulaBox::canInsertFromMimeData(const QMimeData *source) const {
    return source != nullptr && source->hasText();
}

void TFormulaBox::insertFromMimeData(const QMimeData *source) {
    // The toolkit's own paste path hands on whatever the clipboard gave, a null pointer
    // included, and reads it unchecked.
    if (source == nullptr || !source->hasText())
        return;
    const QString text = source->text();
    if (text.isEmpty())
        return;
    insertPlainText(text);
}

void TFormulaBox::focusOutEvent(QFocusEvent *event) {
    QPlainTextEdit::focusOutEvent(event);
    FocusLeft(this, event);
}

void TFormulaBox::keyPressEvent(QKeyEvent *event) {
    if (EnterPressed(this, event) != EnterKey::NotEnter) {
        event->accept(); // never a line break
        return;
    }
    // A character typed into a full box, with nothing selected for it to replace, is
    // refused before it goes in: inserted and cut again it would leave an empty undo step.
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.front() >= QLatin1Char(' ') &&
                           typed.front() != QChar(0x7f) &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (printable && !textCursor().hasSelection() &&
        document()->characterCount() - 1 >= maxLength_) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TFormulaBox::mousePressEvent(QMouseEvent *event) {
    DropSelectionBeforePress(*this, *event); // the text is never dragged out
    QPlainTextEdit::mousePressEvent(event);
}

} // namespace morlaine

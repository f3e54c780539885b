/*
 * Shortens an error text and passes it to the installed hook or, without one, to a blocking modal
 * box.
 */
#include "platform/message_box.h"

#include <QMessageBox>

namespace morlaine::platform {

namespace {
ErrorBoxHook hook;
constexpr qsizetype MaxErrorText = 256;
} // namespace

QString TrimErrorText(const QString &text) {
    QString t = text.left(MaxErrorText);
    qsizetype n = t.size();
    // Runs after the length cut, so a blank or full stop left last by the cut goes too;
    // "Failed.\r\n" becomes "Failed" and "..." becomes empty.
    while (n > 0) {
        const QChar c = t.at(n - 1);
        if (c.category() == QChar::Other_Control || c.isSpace() || c == QLatin1Char('.'))
            --n;
        else
            break;
    }
    t.truncate(n);
    return t;
}

void ShowErrorBox(const QString &caption, const QString &text) {
    const QString message = TrimErrorText(text);
    // An empty std::function tests false here.
    if (hook) {
        hook(caption, message);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, message, QMessageBox::Ok);
    box.exec();
}

void SetErrorBoxHook(ErrorBoxHook h) {
    hook = std::move(h);
}

} // namespace morlaine::platform

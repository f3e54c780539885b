#include "ui/about_dialog.h"

#include "ui/text_drag.h"
#include "ui_about_dialog.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace morlaine {

namespace {

// Where the dialog opens on the screen, as stored with its layout.
constexpr int kLeft = 287;
constexpr int kTop = 143;

} // namespace

TaboutDlg::TaboutDlg(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::aboutDlg>()) {
    ui_->setupUi(this);

    // A dialog frame: fixed size, a close box, no minimise, maximise or help box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    move(kLeft, kTop);

    // The layout's font is not found on this platform: the nearest sans-serif at 8 points.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    ui_->Label1->adjustSize(); // the title label is sized to its text
    // The card's text is selected and copied, never dragged out (ui/text_drag.h).
    KeepTextFromDragging(*ui_->Memo1);

    ui_->Button1->setFocus(); // first in the tab order: it has the focus when the dialog opens
    connect(ui_->Button1, &QPushButton::clicked, this, &TaboutDlg::Button1Click);
}

TaboutDlg::~TaboutDlg() = default;

QFrame *TaboutDlg::Bevel1() const {
    return ui_->Bevel1;
}
QLabel *TaboutDlg::Label1() const {
    return ui_->Label1;
}
QPlainTextEdit *TaboutDlg::Memo1() const {
    return ui_->Memo1;
}
QPushButton *TaboutDlg::Button1() const {
    return ui_->Button1;
}

void TaboutDlg::Button1Click() {
    // Not the main window: closing only hides it, with its state kept for the next show.
    close();
}

} // namespace morlaine

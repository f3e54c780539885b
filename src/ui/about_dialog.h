// The About dialog: the program's title and release and the reference card of the formula
// language. Created hidden once; shown without being modal; closing it only hides it, so it
// keeps its state (for instance the card's scroll position) for the next time it is shown.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class aboutDlg;
}

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace morlaine {

class TaboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit TaboutDlg(QWidget *parent = nullptr);
    ~TaboutDlg() override;

    QFrame *Bevel1() const;
    QLabel *Label1() const;
    QPlainTextEdit *Memo1() const;
    QPushButton *Button1() const;

public slots:
    // Click of "Close": hides the dialog.
    void Button1Click();

private:
    std::unique_ptr<Ui::aboutDlg> ui_;
};

} // namespace morlaine

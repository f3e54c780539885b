// A toolbar button that never takes the keyboard focus, so using it never ends an entry in
// a text box. Buttons of the same parent that share a nonzero group index form a group of
// which at most one is down; a button stays down after a click, and a second click releases
// it only when the group allows all its buttons to be up. Group index 0 is a plain push
// button.
#pragma once

#include <QToolButton>

namespace morlaine {

class TSpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(int groupIndex READ GroupIndex WRITE setGroupIndex)
    Q_PROPERTY(bool allowAllUp READ AllowAllUp WRITE setAllowAllUp)
    Q_PROPERTY(bool initiallyDown READ Down WRITE setInitiallyDown)
    Q_PROPERTY(QString hint READ Hint WRITE setHint)

public:
    explicit TSpeedButton(QWidget *parent = nullptr);

    int GroupIndex() const { return groupIndex_; }
    bool AllowAllUp() const { return allowAllUp_; }
    // The pressed state of a grouped button; always false for a push button.
    bool Down() const { return isChecked(); }
    // The stored hint: the short form before a '|' is the tooltip, the rest the long form.
    QString Hint() const { return hint_; }

    void setGroupIndex(int index);
    void setAllowAllUp(bool allow) { allowAllUp_ = allow; }
    // Puts the button down (releasing the others of its group) or up, without a click.
    void SetDown(bool down);
    void setInitiallyDown(bool down) { SetDown(down); }
    void setHint(const QString &hint);

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ReleaseOthersOfGroup();

    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    QString hint_;
};

} // namespace morlaine

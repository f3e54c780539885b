// A one-line numeric field with its caption label 3 pixels above it, left-aligned with it.
// The label is the field's buddy, so assistive technology names the field by its caption.
// The mouse pointer over the field is the vertical split, a sign that the value can be
// dragged.
//
// The field reports to its owner through plain callbacks, each with the field as sender:
//   OnExit      when the focus leaves it for another control of the window (not when the
//               window is deactivated, a menu or popup opens, or the focus is taken back);
//   OnKeyPress  for Enter or Shift+Enter (key 13), before the field sees it; a key set to
//               0 is swallowed;
//   OnMouseDown, OnMouseMove, OnMouseUp with the button and the position in the field; for
//               OnMouseMove the button is the set of buttons held (Qt::NoButton for none).
#pragma once

#include <QLineEdit>

#include <functional>

class QLabel;

namespace morlaine {

// The focus reasons that end an entry: the focus went to another control on purpose.
bool IsExitFocusReason(Qt::FocusReason reason);

class TLabeledEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString labelText READ LabelText WRITE setLabelText)

public:
    using TNotifyEvent = std::function<void(QWidget *sender)>;
    using TKeyPressEvent = std::function<void(QWidget *sender, char &key, bool shift)>;
    using TMouseEvent = std::function<void(QWidget *sender, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;

    static constexpr int LabelSpacing = 3;
    static constexpr int LabelHeight = 13;

    explicit TLabeledEdit(QWidget *parent = nullptr);

    QString LabelText() const;
    void setLabelText(const QString &text);
    QLabel *EditLabel() const { return label_; }
    // Puts the label above the field; called whenever the field moves.
    void PlaceLabel();

    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *label_ = nullptr;
};

} // namespace morlaine

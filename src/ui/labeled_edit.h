// A one-line numeric field with its caption label 3 pixels above it, left-aligned with it.
// The label is the field's buddy, so assistive technology names the field by its caption.
// The mouse pointer over the field is the vertical split, a sign that the value can be
// dragged.
//
// The field reports to its owner as every text control of the window does (OnExit and
// OnKeyPress, ui/entry_events.h: Enter left at 13 by the handler goes on to the field), and
// its mouse as a control does (OnMouseDown, OnMouseMove and OnMouseUp,
// platform/mouse_reporting.h).
#pragma once

#include "platform/mouse_reporting.h"
#include "ui/entry_events.h"

#include <QLineEdit>

class QLabel;

namespace morlaine {

class TLabeledEdit : public TMouseReporting<QLineEdit, QWidget>, public TEntryEvents {
    Q_OBJECT
    Q_PROPERTY(QString labelText READ LabelText WRITE setLabelText)

public:
    static constexpr int LabelSpacing = 3;
    static constexpr int LabelHeight = 13;

    explicit TLabeledEdit(QWidget *parent = nullptr);

    QString LabelText() const;
    void setLabelText(const QString &text);
    QLabel *EditLabel() const { return label_; }
    // Puts the label above the field; called whenever the field moves.
    void PlaceLabel();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The line edit's own handling of the mouse, before the callbacks.
    void OwnMouse(MouseAction action, QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *label_ = nullptr;
};

} // namespace morlaine

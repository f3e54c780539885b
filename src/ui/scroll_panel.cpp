#include "ui/scroll_panel.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace morlaine {

namespace {

// A row of fields is 40 pixels high: a step of the bar's arrows moves half a row.
constexpr int ArrowStep = 20;

// The focus reasons of the keyboard and of the program's own moves of the focus.
bool FromTheKeyboard(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default: // a click, the window's activation, a popup or the menu bar
        return false;
    }
}

} // namespace

TScrollPanel::TScrollPanel(QWidget *parent) : QFrame(parent) {
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setObjectName(QStringLiteral("ScrollBar"));
    bar_->setFocusPolicy(Qt::NoFocus); // never in the tab order of the controls
    bar_->setSingleStep(ArrowStep);
    bar_->setRange(0, 0);
    bar_->hide();
    connect(bar_, &QScrollBar::valueChanged, this, &TScrollPanel::ScrollTo);
}

std::vector<QWidget *> TScrollPanel::Controls() const {
    std::vector<QWidget *> controls;
    for (QObject *child : children()) {
        if (child != bar_ && child->isWidgetType())
            controls.push_back(static_cast<QWidget *>(child));
    }
    return controls;
}

int TScrollPanel::ContentHeight() const {
    int bottom = 0;
    for (const QWidget *control : Controls()) {
        if (control->isVisibleTo(this))
            bottom = std::max(bottom, control->geometry().bottom() + 1);
    }
    return bottom + offset_ + Margin;
}

void TScrollPanel::ShowControl(QWidget *control) {
    if (control == nullptr || !isAncestorOf(control))
        return;
    QRect area(control->mapTo(this, QPoint(0, 0)), control->size());
    for (const QWidget *sibling : Controls()) {
        const auto *label = qobject_cast<const QLabel *>(sibling);
        if (label != nullptr && label->buddy() == control && label->isVisibleTo(this))
            area |= label->geometry();
    }
    // Its bottom inside first, then its top, which wins when the panel is shorter than it.
    int by = std::max(0, area.bottom() + 1 + Margin - height());
    by = std::min(by, area.top() - Margin);
    ScrollTo(offset_ + by);
}

bool TScrollPanel::event(QEvent *event) {
    // Every control is watched for the focus coming to it.
    if (event->type() == QEvent::ChildAdded)
        static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
    return QFrame::event(event);
}

bool TScrollPanel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn && watched != bar_ && watched->isWidgetType() &&
        FromTheKeyboard(static_cast<QFocusEvent *>(event)->reason()))
        ShowControl(static_cast<QWidget *>(watched));
    return QFrame::eventFilter(watched, event);
}

void TScrollPanel::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    Fit();
}

void TScrollPanel::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    Fit();
}

void TScrollPanel::wheelEvent(QWheelEvent *event) {
    if (bar_->isVisible())
        QCoreApplication::sendEvent(bar_, event);
    else
        event->ignore();
}

void TScrollPanel::Fit() {
    if (storedWidth_ < 0)
        storedWidth_ = minimumWidth() == maximumWidth() ? minimumWidth() : width();
    const int needed = ContentHeight();
    const bool scrolls = height() < needed;
    const int extent = bar_->sizeHint().width();
    // The bar's room is added to the stored width; the layout gives it to the panel from
    // the view's share.
    const int wide = storedWidth_ + (scrolls ? extent : 0);
    if (minimumWidth() != wide || maximumWidth() != wide)
        setFixedWidth(wide);
    if (scrolls) {
        bar_->setRange(0, needed - height());
        bar_->setPageStep(height());
        bar_->setGeometry(width() - frameWidth() - extent, frameWidth(), extent,
                          height() - 2 * frameWidth());
        bar_->raise();
        bar_->show();
    } else {
        bar_->hide();
        bar_->setRange(0, 0); // back in the stored places
    }
    ScrollTo(bar_->value());
}

void TScrollPanel::ScrollTo(int offset) {
    offset = std::clamp(offset, 0, std::max(0, ContentHeight() - height()));
    if (offset != offset_) {
        if (offset_ == 0) {
            storedPlaces_.clear();
            for (QWidget *control : Controls())
                storedPlaces_.emplace_back(control, control->pos());
        }
        offset_ = offset;
        for (const auto &[control, place] : storedPlaces_) {
            if (control != nullptr)
                control->move(place.x(), place.y() - offset_);
        }
    }
    if (bar_->value() != offset_)
        bar_->setValue(offset_);
}

} // namespace morlaine

// Where un-maximising puts a top-level window.
//
// A window shown maximised from the start has never been seen at its normal geometry, and
// where no window manager keeps one, or where the window filled the screen itself, leaving
// the maximised state would keep the whole screen. The keeper holds the normal geometry:
// the stored one until the user moves or resizes the normal window, then that one; and it
// puts the window back there whenever the window leaves the maximised state.
#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace morlaine {

class TNormalGeometry : public QObject {
public:
    // Watches the window's own events from now on.
    explicit TNormalGeometry(QWidget &window);

    // Places the window at its normal geometry, then shows it maximised over its screen,
    // also where no window manager maximises it.
    void ShowMaximized(const QRect &normal);

    // Where un-maximising puts the window (its client area, in screen pixels); invalid
    // before ShowMaximized.
    QRect Normal() const { return normal_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &window_;
    QRect normal_;
    bool fillingScreen_ = false; // the window's own move to fill the screen is not the user's
    // The screen-filling geometry asked of the window system and not yet reported back: the
    // report comes later, as a move and then a resize, which are not the user's either.
    QRect pendingFill_;
};

} // namespace morlaine

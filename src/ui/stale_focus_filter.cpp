/*
 * Puts its own handler in front of the toolkit's accessibility updates until one mismatched focus
 * event has been dropped or the event loop's next pass ends the wait.
 */
#include "ui/stale_focus_filter.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <QTimer>

namespace morlaine {

namespace {

class StaleFocusFilter {
public:
    static void Arm() {
        if (armed_)
            return;
        armed_ = true;
        previous_ = QAccessible::installUpdateHandler(&Handle);
        // This timer can fire after Handle has already disarmed; the armed_ test in Disarm makes
        // that second call do nothing.
        QTimer::singleShot(0, &Disarm);
    }

private:
    static void Disarm() {
        if (!armed_)
            return;
        armed_ = false;
        QAccessible::installUpdateHandler(previous_);
    }
    static void Handle(QAccessibleEvent *event) {
        if (event->type() == QAccessible::Focus && event->object() != nullptr &&
            event->object()->isWidgetType() && event->object() != QApplication::focusWidget()) {
            Disarm();
            return;
        }
        // Everything else goes on as if the filter were not there.
        QAccessible::installUpdateHandler(previous_);
        // updateAccessibility calls whichever handler is installed, so with Handle still in place
        // this would recurse without end.
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(&Handle);
    }
    static inline bool armed_ = false;
    static inline QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace

void ArmStaleFocusFilter() {
    StaleFocusFilter::Arm();
}

} // namespace morlaine

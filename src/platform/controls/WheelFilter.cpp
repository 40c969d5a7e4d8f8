/*
 * Turns wheel movement into row scrolls, either over a grid's viewport or over any object that has
 * its own scroll function. The filter swallows every wheel event and passes all other events on.
 */
#include "platform/controls/WheelFilter.h"

#include "platform/controls/DBGrid.h"
#include "platform/forms/guarded.h"

#include <QWheelEvent>

namespace platform {

WheelFilter::WheelFilter(DBGrid& grid) : QObject(&grid)
{
    QPointer<DBGrid> target = &grid;
    scroll_ = [target](int rows) {
        if (target)
            target->Scroll(0, rows);
    };
    grid.viewport()->installEventFilter(this);
}

WheelFilter::WheelFilter(QObject* target, std::function<void(int)> scroll) : QObject(target), scroll_(std::move(scroll))
{
    target->installEventFilter(this);
}

int WheelFilter::wheel(int delta)
{
    carried_ += delta;
    // Example: two deltas of 60 each give 0 notches with 60 carried, then 120 and one notch, so
    // the rows value is -3.
    const int notches = carried_ / 120;  // toward zero; the rest waits for the next movement
    carried_ -= notches * 120;
    const int rows = -3 * notches;
    if (rows != 0 && scroll_)
        guarded([&] { scroll_(rows); });
    return rows;
}

bool WheelFilter::eventFilter(QObject* watched, QEvent* event)
{
    return platform::fromToolkit<bool>(false, [&]() -> bool {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    });
}

}  // namespace platform

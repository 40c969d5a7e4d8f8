/*
 * Wraps a Qt scroll bar so that each change of its value is reported through changed and the
 * Change handler, with a flag that tells whether the program made the change. byProgram raises
 * programSet_ around the program's own setters, and the valueChanged handler reads that flag.
 * Scroll runs while the thumb is dragged.
 */
#include "platform/controls/ScrollBar.h"

#include "platform/dao/Error.h"
#include "platform/forms/guarded.h"

namespace platform {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, 32767);
    setSingleStep(1);
    setPageStep(1);
    // The old bar told of a drag when the thumb was let go, and of the drag itself through Scroll.
    setTracking(false);
    connect(this, &QScrollBar::valueChanged, this, [this] {
        platform::fromToolkit([&] {
            const bool byUser = !programSet_;
            emit changed(byUser);
            if (change_)
                guarded([&] { change_(byUser); });
        });
    });
    connect(this, &QScrollBar::sliderMoved, this, [this] {
        if (scroll_)
            guarded(scroll_);
    });
}

template <class F>
void ScrollBar::byProgram(F&& set)
{
    // The outer flag is kept so that a set nested inside another leaves it raised until the outer
    // one ends.
    const bool outer = programSet_;
    programSet_ = true;
    set();
    programSet_ = outer;
}

void ScrollBar::setValue(int v)
{
    if (v < minimum() || v > maximum())
        throw dao::Error(380, QStringLiteral("Invalid property value"));
    byProgram([&] { QScrollBar::setValue(v); });
}

void ScrollBar::setMin(int v)
{
    byProgram([&] { setMinimum(v); });
}

void ScrollBar::setMax(int v)
{
    byProgram([&] { setMaximum(v); });
}

}  // namespace platform

#include "app/Application.h"

#include "platform/forms/guarded.h"

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The delivery runs inside the trap from its first step: nothing is made for it before, and nothing thrown
    // goes back into the toolkit that called this.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        platform::tellToolkitFailure();
    }
    return true;
}

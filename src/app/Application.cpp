#include "app/Application.h"

#include "platform/forms/guarded.h"

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The delivery runs inside the trap from its first step: nothing is made for it before, and nothing thrown
    // goes back into the toolkit that called this.
    return platform::tellUnhandled([this, receiver, event] { return QApplication::notify(receiver, event); });
}

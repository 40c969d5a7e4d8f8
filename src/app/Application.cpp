#include "app/Application.h"

#include "platform/forms/guarded.h"

bool Application::notify(QObject* receiver, QEvent* event)
{
    return platform::tellUnhandled([&] { return QApplication::notify(receiver, event); });
}

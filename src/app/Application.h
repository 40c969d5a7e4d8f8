#pragma once

#include <QApplication>

// The program's application: a failure that escapes every event procedure (a paint, a model's data, a window
// being made) is told to the clerk as a run-time error, as any other is, instead of ending the program
// unexplained.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

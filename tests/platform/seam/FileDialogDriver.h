#pragma once

#include "platform/seam/QtSeam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>

// The program's file dialog of `kind` shown on `state`, driven as the clerk drives it: every 20 ms, once a name
// box has the focus, `step` is given the dialog and that box, to type there. A dialog still open after fifteen
// seconds is rejected. Whether the dialog was accepted.
inline bool driveFileDialog(platform::FileDialogKind kind, platform::FileDialogState& state,
                            const std::function<void(QFileDialog&, QLineEdit&)>& step)
{
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (waited.elapsed() > 15000) {
            dialog->reject();
            return;
        }
        if (auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            step(*dialog, *focus);
    });
    poll.start();
    const bool accepted = platform::QtSeam().FileDialog(kind, state);
    poll.stop();
    return accepted;
}

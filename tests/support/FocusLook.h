#pragma once

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>

namespace testsupport {

// A Tab stop as the clerk sees it with and without the focus.
struct FocusLook {
    QString control;  // class and name
    bool drawn;       // the control looks otherwise with the focus than without it
};

// Walks the Tab chain of the focus's window once round, from the control that has the focus: each control is drawn
// with the focus, then again once Tab has taken the focus on. `settled` runs after each Tab and ends the walk when it
// fails. A control the focus stays on (its procedure sends it back) is not counted.
inline QList<FocusLook> focusLooksAlongTab(const std::function<bool()>& settled = [] { return true; })
{
    QList<FocusLook> looks;
    QList<QPointer<QWidget>> reached;
    for (int i = 0; i < 150; ++i) {
        const QPointer<QWidget> now = QApplication::focusWidget();
        if (!now || reached.contains(now))
            break;
        reached << now;
        const QImage focused = now->grab().toImage();
        QTest::keyClick(now, Qt::Key_Tab);
        if (!settled() || !now)
            break;
        if (QApplication::focusWidget() == now)
            continue;
        looks << FocusLook{QStringLiteral("%1 %2").arg(now->metaObject()->className(), now->objectName()),
                           now->grab().toImage() != focused};
    }
    return looks;
}

}  // namespace testsupport

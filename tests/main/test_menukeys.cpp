#include "support/StartedProgram.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>

namespace {

class MenuKeysTest : public StartedProgram {};

// From the first moment of a start, wherever the focus is in the main window, the Alt key of every menu of the
// menu bar opens it; a key that several items share opens the first of their menus, each time, and runs no command
// of the bar. Escape closes the menu again.
TEST_F(MenuKeysTest, EveryMenusKeyOpensItFromEveryControlAtStart)
{
    startShown();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    auto* bar = main->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QList<QWidget*> controls;
    for (QWidget* w : main->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            w->window() == main)
            controls << w;
    ASSERT_GE(controls.size(), 5);
    // The focus the start leaves first, as the clerk finds it.
    controls.prepend(QApplication::focusWidget());
    // Each key with the menus that have it, in the bar's order.
    std::vector<std::pair<QKeySequence, QList<QMenu*>>> keys;
    for (QAction* top : bar->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(top->text());
        if (!top->menu() || key.isEmpty() || !top->isVisible())
            continue;
        auto same = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (same == keys.end())
            keys.push_back({key, {top->menu()}});
        else
            same->second << top->menu();
    }
    ASSERT_GE(keys.size(), 5u);
    for (int round = 0; round < 2; ++round)
        for (const auto& [key, menus] : keys)
            for (QWidget* control : controls) {
                SCOPED_TRACE(
                    (key.toString() + " from " + control->objectName() + " " + control->metaObject()->className())
                        .toStdString());
                control->setFocus(Qt::TabFocusReason);
                QTest::keySequence(QApplication::focusWidget(), key);
                EXPECT_EQ(QApplication::activePopupWidget(), menus.front());
                if (QWidget* popup = QApplication::activePopupWidget())
                    QTest::keyClick(popup, Qt::Key_Escape);
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                // The menu bar lets go of its keyboard mode, as a second Escape does.
                QTest::keyClick(bar, Qt::Key_Escape);
            }
    EXPECT_TRUE(seam.calls("Shell").empty());
    EXPECT_TRUE(seam.calls("MsgBox").empty());
}

}  // namespace

#include "support/StartedProgram.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>

namespace {

class MenuKeysTest : public StartedProgram {
protected:
    // Each access key of the main window's menu bar with the menus that have it, in the bar's order.
    std::vector<std::pair<QKeySequence, QList<QMenu*>>> menuKeys() const
    {
        std::vector<std::pair<QKeySequence, QList<QMenu*>>> keys;
        for (QAction* top : main->findChild<QMenuBar*>()->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(top->text());
            if (!top->menu() || key.isEmpty() || !top->isVisible())
                continue;
            auto same = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
            if (same == keys.end())
                keys.push_back({key, {top->menu()}});
            else
                same->second << top->menu();
        }
        return keys;
    }
    // Where the desktop sends the next key: the open menu, else the control with the focus.
    static QWidget* keyTarget()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        return QApplication::focusWidget();
    }
    static QAction* firstEntry(const QMenu* menu)
    {
        for (QAction* entry : menu->actions())
            if (entry->isVisible() && entry->isEnabled() && !entry->isSeparator())
                return entry;
        return nullptr;
    }
    // Escape closes the open menu, and a second one lets the bar go.
    void closeMenus()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTest::keyClick(main->findChild<QMenuBar*>(), Qt::Key_Escape);
    }
};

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
    const auto keys = menuKeys();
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
                closeMenus();
            }
    EXPECT_TRUE(seam.calls("Shell").empty());
    EXPECT_TRUE(seam.calls("MsgBox").empty());
}

// A menu opened by its key starts on its first entry, whether the key comes with Alt held or after Alt pressed
// and let go (the bar's keyboard mode); the key again, with the menu open, opens the next menu of that key, and
// after the last the first again. No command runs on the way.
TEST_F(MenuKeysTest, AMenusKeyOpensItOnItsFirstEntryAndAgainTheNextMenuOfTheKey)
{
    startShown();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    const auto keys = menuKeys();
    ASSERT_GE(keys.size(), 5u);
    for (const bool altHeld : {true, false})
        for (const auto& [key, menus] : keys) {
            SCOPED_TRACE((key.toString() + (altHeld ? " held" : " after Alt")).toStdString());
            if (!altHeld)
                QTest::keyClick(keyTarget(), Qt::Key_Alt, Qt::AltModifier);
            for (qsizetype press = 0; press <= menus.size(); ++press) {
                QTest::keyClick(keyTarget(), key[0].key(), altHeld ? Qt::AltModifier : Qt::NoModifier);
                QMenu* expected = menus[press % menus.size()];
                ASSERT_EQ(QApplication::activePopupWidget(), expected) << "press " << press + 1;
                EXPECT_EQ(expected->activeAction(), firstEntry(expected)) << "press " << press + 1;
            }
            closeMenus();
        }
    EXPECT_TRUE(seam.calls("Shell").empty());
    EXPECT_TRUE(seam.calls("MsgBox").empty());
}

// Alt+F and Enter run the first entry of the File menu, the import of the clerk's fees, which opens on its note.
TEST_F(MenuKeysTest, AltFAndEnterRunTheFirstEntryOfFile)
{
    startShown();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    for (const bool altHeld : {true, false}) {
        SCOPED_TRACE(altHeld ? "Alt+F" : "Alt, F");
        const qsizetype before = seam.messages().size();
        seam.answerMsgBox(vbCancel);
        if (!altHeld)
            QTest::keyClick(keyTarget(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(keyTarget(), Qt::Key_F, altHeld ? Qt::AltModifier : Qt::NoModifier);
        QTest::keyClick(keyTarget(), Qt::Key_Return);
        seam.verifyNothingLeft();
        ASSERT_EQ(seam.messages().size(), before + 1);
        EXPECT_TRUE(seam.messages().back().startsWith("Note: Import Schedules")) << qPrintable(seam.messages().back());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        closeMenus();
    }
}

// The clerk types keys as soon as the main window shows, while its start-up still runs, into the control the
// keys go to then; the start runs to its end.
class TypedAtShow : public QObject {
public:
    explicit TypedAtShow(std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys) : keys_(std::move(keys))
    {
        qApp->installEventFilter(this);
    }
    ~TypedAtShow() override { qApp->removeEventFilter(this); }
    bool typed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = qobject_cast<frmMain*>(watched);
        if (!w || e->type() != QEvent::Show || typed)
            return false;
        typed = true;
        for (const auto& [key, modifiers] : keys_) {
            QWidget* to = QApplication::activePopupWidget();
            if (!to)
                to = w->focusWidget() ? w->focusWidget() : w;
            QTest::keyClick(to, key, modifiers);
        }
        return false;
    }

private:
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys_;
};

// Keys typed as the window shows act once the start has finished, as a desktop program keeps type-ahead: Alt+R
// opens the Reports menu on its first entry.
TEST_F(MenuKeysTest, AMenuKeyTypedAsTheWindowShowsOpensTheMenuOnceStarted)
{
    TypedAtShow clerk({{Qt::Key_R, Qt::AltModifier}});
    startMain();
    ASSERT_TRUE(clerk.typed);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened during the start";
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "the key was lost";
    QMenu* reports = main->mnumainMenu(3);
    EXPECT_EQ(QApplication::activePopupWidget(), reports);
    EXPECT_EQ(reports->activeAction(), firstEntry(reports));
    closeMenus();
}

// Keys typed ahead act in their order: Alt+F and Enter, typed as the window shows, run the File menu's first entry
// once the start has finished, and its note comes then.
TEST_F(MenuKeysTest, KeysTypedAsTheWindowShowsActInOrderOnceStarted)
{
    TypedAtShow clerk({{Qt::Key_F, Qt::AltModifier}, {Qt::Key_Return, Qt::NoModifier}});
    bool started = false;
    seam.onMsgBox([&](const QString&) { EXPECT_TRUE(started) << "the note came during the start"; });
    seam.answerMsgBox(vbCancel);
    startMain();
    started = true;
    ASSERT_TRUE(clerk.typed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seam.messages().isEmpty(); })) << "the keys were lost";
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().front().startsWith("Note: Import Schedules")) << qPrintable(seam.messages().front());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace

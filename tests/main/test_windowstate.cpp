#include "support/StartedProgram.h"

#include "main/frmPlimView.h"
#include "main/gridlayout.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/seam/QtSeam.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

const QString kMinimizeMessage = QStringLiteral(
    "The main KELVA Morvex display will now be minimized.  To reopen it click on the active KELVA Morvex item on "
    "your task bar.");

class WindowStateTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        startShown();
        settleStarted();
        QApplication::processEvents();
    }
    // What the window manager sends the window as it minimises it, delivered to the window as the window system
    // delivers it. One that unmaps (openbox) first takes the maximised state away (the window reports its normal
    // state and size), then reports the window minimised and takes it off the screen; one that keeps minimised
    // windows mapped only reports the state.
    void windowManagerMinimises(bool unmaps)
    {
        QWindow* window = main->windowHandle();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->windowStates().testFlag(Qt::WindowMinimized));
        Qt::WindowStates before = main->windowState();
        if (unmaps) {
            main->overrideWindowState(Qt::WindowNoState);
            main->resize(main->size() - QSize(40, 30));
            before = Qt::WindowNoState;
        }
        QWindowStateChangeEvent minimised(before);
        QCoreApplication::sendEvent(window, &minimised);
        if (unmaps) {
            QExposeEvent offTheScreen{QRegion()};
            QCoreApplication::sendEvent(window, &offTheScreen);
        }
        QApplication::processEvents();
    }
    // The person brings the window back from the task bar: the window manager reports its state (the offscreen
    // window system reports what the window is set to).
    void windowManagerRestores(Qt::WindowStates state)
    {
        main->windowHandle()->setWindowStates(state);
        QApplication::processEvents();
    }
    // The person opens the quick view, then brings the main window back from the task bar.
    void quickViewAndBack()
    {
        const Qt::WindowStates back = main->windowState();
        seam.expectMsgBox(kMinimizeMessage, vbOKOnly);
        main->Command2_Click();
        ASSERT_EQ(main->WindowState(), vbMinimized);
        windowManagerMinimises(true);
        windowManagerRestores(back);
        EXPECT_EQ(platform::forms().loadedOrNull<frmPlimView>(), nullptr);
    }
    // The main grid as the layout gives it for the window's size now.
    void expectLaidOutForTheWindow() { EXPECT_NEAR(platform::widthOf(main->dbg), main->Width() - 480, 30); }
};

TEST_F(WindowStateTest, AMaximisedWindowComesBackFromTheQuickViewMaximised)
{
    main->setWindowState(vbMaximized);
    QApplication::processEvents();
    ASSERT_EQ(main->WindowState(), vbMaximized);
    expectLaidOutForTheWindow();
    quickViewAndBack();
    EXPECT_EQ(main->WindowState(), vbMaximized);
    expectLaidOutForTheWindow();
}

TEST_F(WindowStateTest, AWindowBackAtAnotherSizeIsLaidOutForIt)
{
    main->setWindowState(vbNormal);
    main->resize(900, 640);
    QApplication::processEvents();
    seam.expectMsgBox(kMinimizeMessage, vbOKOnly);
    main->Command2_Click();
    windowManagerMinimises(false);
    main->resize(1100, 700);
    windowManagerRestores(Qt::WindowNoState);
    expectLaidOutForTheWindow();
    EXPECT_EQ(g().SkipRecolumnize, 0);
}

// The minimise counts as arrived when the window manager reports it, whether it takes the window off the screen
// or keeps it mapped: the quick view stays while the minimise is on its way, and the window coming back closes
// it; from then on every resize of the window is laid out.
TEST_F(WindowStateTest, TheQuickViewClosesAsTheWindowComesBackUnderEitherWindowManager)
{
    for (const bool unmaps : {true, false}) {
        SCOPED_TRACE(unmaps ? "unmaps" : "keeps the window mapped");
        main->setWindowState(vbMaximized);
        QApplication::processEvents();
        seam.expectMsgBox(kMinimizeMessage, vbOKOnly);
        main->Command2_Click();
        windowManagerMinimises(unmaps);
        EXPECT_NE(platform::forms().loadedOrNull<frmPlimView>(), nullptr);
        EXPECT_EQ(g().PlimViewActive, -1);
        EXPECT_EQ(main->WindowState(), vbMinimized);

        windowManagerRestores(Qt::WindowMaximized);
        EXPECT_EQ(platform::forms().loadedOrNull<frmPlimView>(), nullptr);
        EXPECT_EQ(g().PlimViewActive, 0);
        EXPECT_EQ(main->WindowState(), vbMaximized);
        expectLaidOutForTheWindow();
        windowManagerRestores(Qt::WindowNoState);
        main->resize(1000, 700);
        QApplication::processEvents();
        ASSERT_EQ(main->size(), QSize(1000, 700));
        expectLaidOutForTheWindow();
    }
}

// The window's place between runs: the next start opens it where and as the user left it.
class WindowPlaceTest : public StartedProgram {
protected:
    frmMain& startSettled()
    {
        frmMain& w = startMain();
        QApplication::processEvents();
        return w;
    }
    // The run ends as a restore ends it, and the program starts again.
    frmMain& restart()
    {
        EndProgram();
        platform::forms().discardAll();
        settle();
        resetProgramEnded();
        frmMain& w = start();
        settleStarted();
        QApplication::processEvents();
        return w;
    }
};

TEST_F(WindowPlaceTest, NothingStoredOpensMaximised)
{
    frmMain& w = startSettled();
    EXPECT_EQ(w.WindowState(), vbMaximized);
    EXPECT_NEAR(platform::widthOf(w.dbg), w.Width() - 480, 30);
}

TEST_F(WindowPlaceTest, AStoredPlaceComesBack)
{
    struct Case {
        const char* stored;
        QRect place;
        int state;
    };
    const Case cases[] = {
        {"40,50,700,480,0", QRect(40, 50, 700, 480), vbNormal},
        {"30,20,760,520,-1", QRect(30, 20, 760, 520), vbMaximized},
        // Off every screen: back in its corner nearest to the place.
        {"5000,4000,700,480,0", QRect(5000, 4000, 700, 480), vbNormal},
        // A text the program did not write is no place.
        {"40,50,wide,480,0", QRect(), vbMaximized},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    withFirstSession();
    db().Execute("UPDATE SESSIONS SET CURUSEADJ = -1");
    db().Execute("ALTER TABLE PARMS_CL ADD COLUMN MAINWIN TEXT(50)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        db().Execute("UPDATE PARMS_CL SET MAINWIN = ?", {dao::Variant(QString::fromLatin1(c.stored))});
        frmMain& w = start();
        settleStarted();
        QApplication::processEvents();
        EXPECT_EQ(w.WindowState(), c.state);
        if (c.state == vbNormal) {
            EXPECT_EQ(w.size(), c.place.size());
            EXPECT_TRUE(screen.contains(w.geometry())) << w.geometry().x() << "," << w.geometry().y();
            if (screen.contains(c.place))
                EXPECT_EQ(w.geometry().topLeft(), c.place.topLeft());
            else
                EXPECT_EQ(w.geometry().bottomRight(), screen.bottomRight());
        }
        EXPECT_NEAR(platform::widthOf(w.dbg), w.Width() - 480, 30);
        platform::forms().discardAll();
        settle();
    }
}

TEST_F(WindowPlaceTest, TheRunAfterARestoreOpensWhereTheUserLeftTheWindow)
{
    frmMain& first = startSettled();
    first.setWindowState(vbNormal);
    first.setGeometry(60, 70, 720, 500);
    QApplication::processEvents();
    frmMain& second = restart();
    EXPECT_EQ(second.WindowState(), vbNormal);
    EXPECT_EQ(second.geometry(), QRect(60, 70, 720, 500));
    EXPECT_NEAR(platform::widthOf(second.dbg), second.Width() - 480, 30);

    // Left maximised: maximised again, and back at the same place when the user restores it.
    second.setWindowState(vbMaximized);
    QApplication::processEvents();
    frmMain& third = restart();
    EXPECT_EQ(third.WindowState(), vbMaximized);
    third.setWindowState(vbNormal);
    QApplication::processEvents();
    EXPECT_EQ(third.geometry(), QRect(60, 70, 720, 500));
    EXPECT_EQ(parms("MAINWIN").toString(), "60,70,720,500,-1");
}

}  // namespace

// A box shown while no window is active (the last box took the activation with it) is owned by the main window,
// so it stands over it; a minimised main window owns nothing.
TEST_F(WindowStateTest, BoxesWithoutAnActiveWindowBelongToTheMainWindow)
{
    frmMain& w = startShown();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(platform::dialogParent(), &w);
    w.showMinimized();
    QApplication::processEvents();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(platform::dialogParent(), nullptr);
}

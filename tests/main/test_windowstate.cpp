#include "support/StartedProgram.h"

#include "main/frmPlimView.h"
#include "main/gridlayout.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>

namespace {

const QString kMinimizeMessage = QStringLiteral(
    "The main KELVA Morvex display will now be minimized.  To reopen it click on the active KELVA Morvex item on "
    "your task bar.");

class WindowStateTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        startMain();
        settleStarted();
        QApplication::processEvents();
    }
    // The person opens the quick view, then brings the main window back from the task bar.
    void quickViewAndBack()
    {
        seam.expectMsgBox(kMinimizeMessage, vbOKOnly);
        main->Command2_Click();
        ASSERT_EQ(main->WindowState(), vbMinimized);
        main->QWidget::setWindowState(main->windowState() & ~Qt::WindowMinimized);
        QApplication::processEvents();
        EXPECT_EQ(platform::forms().loadedOrNull<frmPlimView>(), nullptr);
    }
    // The main grid as the layout gives it for the window's size now.
    void expectLaidOutForTheWindow()
    {
        EXPECT_NEAR(platform::widthOf(main->dbg), main->Width() - 480, 30);
    }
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
    main->resize(1100, 700);
    main->QWidget::setWindowState(main->windowState() & ~Qt::WindowMinimized);
    QApplication::processEvents();
    expectLaidOutForTheWindow();
    EXPECT_EQ(g().SkipRecolumnize, 0);
}

}  // namespace

/*
 * Sets up and tears down the started-program fixture. SetUp lays fresh globals, the program folder
 * and an ending error handler over the scripted seam, and TearDown undoes them in roughly reverse
 * order. startMain takes a test from a prepared database through the loaded main window to a
 * settled, chosen view; choose works on `main`, so it needs startMain first.
 */
#include "support/StartedProgram.h"

#include "platform/forms/FormRegistry.h"

void StartedProgram::SetUp()
{
    SeamTest::SetUp();
    resetProgramEnded();
    // Globals are reset before ProgramFolder is set, since the assignment would wipe it again.
    g() = Globals{};
    g().ProgramFolder = folder.path();
    endProgramOnUnhandledError();
    seam.setNow(QDateTime(QDate(2014, 6, 16), QTime(9, 0)));
}

void StartedProgram::TearDown()
{
    // Cleared before SeamTest::TearDown throws the windows away, so no pointer to a destroyed
    // window outlives the case.
    main = nullptr;
    SeamTest::TearDown();
    platform::setUnhandledErrorHandler(nullptr);
    g() = Globals{};
    resetProgramEnded();
}

dao::Database StartedProgram::db() const
{
    // Each call opens the main database anew with the program's connect string.
    return dao::OpenDatabase(folder.mainDb(), testsupport::programConnect());
}

testsupport::FirstSession StartedProgram::withFirstSession(bool keepAgreement)
{
    dao::Database d = db();
    first = testsupport::makeFirstSession(d);
    if (!keepAgreement)
        d.Execute(QStringLiteral("UPDATE PARMS_CL SET SHOW_DISC = 0"));
    return first;
}

dao::Variant StartedProgram::parms(const QString& column) const
{
    return db().scalar(QStringLiteral("SELECT %1 FROM PARMS_CL").arg(column));
}

frmMain& StartedProgram::startMain(const testsupport::StartOptions& options)
{
    // An empty table means no first session yet, so a test that called withFirstSession itself,
    // perhaps keeping the agreement, is not redone.
    if (options.firstSession && first.table.isEmpty())
        withFirstSession();
    if (options.workAdjuster)
        db().Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = -1"));
    main = &start();
    EXPECT_FALSE(programEnded());
    settleStarted();
    if (options.view != testsupport::Kelva)
        choose(options.view);
    if (options.shown) {
        main->show();
        main->activateWindow();
        QApplication::processEvents();
    }
    return *main;
}

void StartedProgram::settleStarted()
{
    // SetBusyCursor(0) repeats until the count is zero, however many times the start-up raised it.
    while (platform::busyCount() > 0)
        platform::SetBusyCursor(0);
    EXPECT_TRUE(seam.messages().isEmpty()) << qPrintable(seam.messages().join(" | "));
}

void StartedProgram::choose(int view)
{
    platform::setListIndex(main->cmboCurrentView, view);
}

void StartedProgram::goToCode(frmMain& w, const QString& codemod)
{
    w.Data1.Recordset().FindFirst(QStringLiteral("CODEMOD = ?"), {codemod});
    ASSERT_FALSE(w.Data1.Recordset().NoMatch()) << qPrintable(codemod);
    platform::setText(w.Text1(0), codemod);
}

void StartedProgram::closeOtherWindows()
{
    for (platform::Form* f : platform::forms().loaded())
        if (f != main)
            f->Unload();
    // Settling first lets the unloaded windows' deferred deletes run before the cursor is lowered.
    settle();
    while (platform::busyCount() > 0)
        platform::SetBusyCursor(0);
}

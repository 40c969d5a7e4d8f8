#pragma once

#include "app/endprogram.h"
#include "app/globals.h"
#include "main/frmMain.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/controls.h"
#include "support/SampleDb.h"
#include "support/SeamTest.h"

#include <QApplication>
#include <QDateTime>

namespace testsupport {

// The views of the main window, by their list index in frmMain::cmboCurrentView.
using View = views::View;
using enum views::View;

// How startMain() starts the program.
struct StartOptions {
    bool firstSession = true;  // on what a completed first run leaves ("Sample" owning DATA0001), agreement accepted
    bool workAdjuster = true;  // the session's work adjuster on, so the start-up asks nothing
    int view = Kelva;          // the view chosen once started
    bool shown = false;        // shown on screen and active, as the person sees it
};

}  // namespace testsupport

// The program's main window started as the program starts it, on a program folder of its own (the small copy
// of the sample unless the test asks for the whole sample), kvdis.txt and the templates in a temporary
// folder, a clock set to a day outside every notice window, and an unhandled run-time error ending the
// program as it does in the real run.
class StartedProgram : public SeamTest {
protected:
    explicit StartedProgram(testsupport::SampleSize size = testsupport::SampleSize::Small) : folder(size) {}

    void SetUp() override;
    void TearDown() override;

    // The program folder's main database, as the tests read and prepare it.
    dao::Database db() const;
    // What a completed first run leaves ("Sample" owning DATA0001), with the agreement already accepted for
    // good unless keepAgreement.
    testsupport::FirstSession withFirstSession(bool keepAgreement = false);
    // One value of the parameter row as the file holds it.
    dao::Variant parms(const QString& column) const;

    // Starts the program's main window on the folder as it stands (its initialize and load events run).
    frmMain& start() { return load<frmMain>(); }
    // Prepares the folder as the options say, starts the main window, checks that the program goes on and
    // nothing was asked, lowers the busy cursor the start-up leaves raised and chooses the view; `main`.
    frmMain& startMain(const testsupport::StartOptions& options = {});
    // Started on the first session, settled and shown on screen.
    frmMain& startShown() { return startMain({.shown = true}); }
    // The busy cursor the start-up leaves raised goes down; no message was shown on the way.
    void settleStarted();
    // Chooses a view as the person does in the view list.
    void choose(int view);
    // The main grid on a code, with the code in the code box, as locating it leaves them.
    void goToCode(frmMain& w, const QString& codemod);
    // Back to the main window alone: every other window unloaded, the busy cursor down.
    void closeOtherWindows();

    testsupport::ProgramFolder folder;
    testsupport::FirstSession first;
    frmMain* main = nullptr;  // set by startMain()
};

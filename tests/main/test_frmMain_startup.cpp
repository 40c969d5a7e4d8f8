/*
 * Drives the program's start-up from end to end against a full sample database and checks what the
 * user sees and what is stored. Each test prepares the database, folders or clock, then registers
 * handlers on `seam` for the modal windows and message boxes it expects. It then calls start(),
 * which returns the main window, and inspects window state, the parameter row through parms(),
 * globals through g() and the messages `seam` recorded. Handlers must be registered before
 * start(), because the windows they answer open inside it. Parameterized suites run one body over
 * several tables of cases, each named by its `name` field.
 */
#include "support/StartedProgram.h"

#include "app/frmExpireMsg.h"
#include "app/frmSplash.h"
#include "app/singleinstance.h"
#include "db/sessions.h"
#include "main/frmPlimView.h"
#include "platform/dao/PrivateFolder.h"
#include "platform/forms/FormRegistry.h"
#include "support/KilledProcess.h"

#include "FaultAtTheHourglass.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace {

// Title of the work-adjuster question; one test matches the box by it and another checks that no
// box carried it.
const QString kWarningTitle = QStringLiteral("Work Adjuster Setting Warning");

// The start-up on the whole sample, as the program meets it.
class StartupTest : public StartedProgram {
protected:
    // Every test here starts from the full sample rather than a reduced one.
    StartupTest() : StartedProgram(testsupport::SampleSize::Full) {}
};

// ---- The agreement window at start-up.

TEST_F(StartupTest, FreshDatabaseShowsTheAgreementAndCancelEndsTheProgram)
{
    bool shown = false;
    seam.onModal<frmSplash>([&](frmSplash& s) {
        shown = true;
        // The agreement text must end in a line break, either CRLF or a bare LF, and must hold
        // more than whitespace.
        EXPECT_TRUE(s.txt->toPlainText().endsWith(QStringLiteral("\r\n")) || s.txt->toPlainText().endsWith('\n'));
        EXPECT_FALSE(s.txt->toPlainText().trimmed().isEmpty());
        // btn(1) is the button these tests use to cancel and btn(0) the one to accept.
        s.btn(1)->click();
    });
    start();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(programEnded());
    EXPECT_FALSE(platform::forms().isLoaded<frmMain>());
    EXPECT_FALSE(platform::forms().isLoaded<frmSplash>());
    // A fresh database has no first session set up, so CreateTables stays 0 and SHOW_DISC keeps
    // -1, the value that shows the agreement again.
    EXPECT_EQ(parms("SHOW_DISC").toLongLong(), -1);
    EXPECT_EQ(parms("CreateTables").toLongLong(), 0);
}

// One way of cancelling the agreement: whether the box is ticked first, and whether the window's
// close box is used instead of the cancel button.
struct CancelCase {
    const char* name;
    bool ticked;
    bool closeBox;
};

class AgreementCancelTest : public StartupTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(AgreementCancelTest, EndsTheProgramAndWritesNothing)
{
    // withFirstSession(true) prepares a session that still shows the agreement, unlike the bare
    // withFirstSession() used elsewhere.
    withFirstSession(true);
    seam.onModal<frmSplash>([](frmSplash& s) {
        // GetParam() is static in GoogleTest, so the capture-free lambda can read the current
        // case.
        s.chk->setChecked(GetParam().ticked);
        if (GetParam().closeBox)
            s.close();
        else
            s.btn(1)->click();
    });
    start();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(programExitCode(), 0);
    EXPECT_FALSE(platform::forms().isLoaded<frmMain>());
    // Ticking the box and then cancelling still leaves SHOW_DISC at -1: only accepting clears it.
    EXPECT_EQ(parms("SHOW_DISC").toLongLong(), -1);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The third argument names each instance from CancelCase::name, so runs report as
// Ways/AgreementCancelTest.EndsTheProgramAndWritesNothing/CloseBox and so on.
INSTANTIATE_TEST_SUITE_P(Ways, AgreementCancelTest,
                         ::testing::Values(CancelCase{"CancelButton", false, false},
                                           CancelCase{"CancelButtonTicked", true, false},
                                           CancelCase{"CloseBox", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, AcceptWithTheBoxTickedClearsTheAgreementForGood)
{
    withFirstSession(true);
    seam.onModal<frmSplash>([](frmSplash& s) {
        s.chk->setChecked(true);
        s.btn(0)->click();
    });
    frmMain& main = start();
    EXPECT_FALSE(programEnded());
    EXPECT_TRUE(main.isVisible());
    // SHOW_DISC 0 is the stored value that skips the agreement;
    // OnlyTheDefaultSessionEndsTheProgram relies on it to reach the session check.
    EXPECT_EQ(parms("SHOW_DISC").toLongLong(), 0);
}

TEST_F(StartupTest, AcceptWithoutTheTickKeepsTheAgreementForTheNextStart)
{
    withFirstSession(true);
    seam.onModal<frmSplash>([](frmSplash& s) { s.btn(0)->click(); });
    start();
    EXPECT_FALSE(programEnded());
    // Without the tick, accepting only lets this start go on, and SHOW_DISC stays -1.
    EXPECT_EQ(parms("SHOW_DISC").toLongLong(), -1);
}

TEST_F(StartupTest, MissingAgreementTextStopsTheProgramNamingTheFile)
{
    withFirstSession(true);
    ASSERT_TRUE(QFile::remove(folder.file("kvdis.txt")));
    // The one message box is answered OK so the start can end; the message must name the missing
    // text file.
    seam.answerMsgBox(vbOK);
    start();
    EXPECT_TRUE(programEnded());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().at(0).startsWith(QStringLiteral("Run-time error '53':")));
    EXPECT_TRUE(seam.messages().at(0).contains(QStringLiteral("kvdis.txt")));
}

// ---- The main database.

TEST_F(StartupTest, WrongPasswordEndsTheProgramBeforeAnyWindowShows)
{
    {
        // The inner block ends this handle's life, so the new password is on file before start()
        // opens the database.
        dao::Database d = db();
        d.SetPassword(QStringLiteral("Another1234"));
    }
    seam.expectMsgBox(QStringLiteral("Run-time error '3031':\r\n\r\nNot a valid password."), vbOKOnly);
    frmMain& main = start();
    EXPECT_TRUE(programEnded());
    // Exit code 1 marks a failed start, unlike the 0 of a cancelled agreement.
    EXPECT_EQ(programExitCode(), 1);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(g().MainDb.isOpen());
}

TEST_F(StartupTest, MissingDatabaseEndsTheProgramBeforeAnyWindowShows)
{
    // folder.mainDb() is the sample database's path; with it gone, start must stop before any
    // ShowModal call.
    ASSERT_TRUE(QFile::remove(folder.mainDb()));
    seam.answerMsgBox(vbOK);
    start();
    EXPECT_TRUE(programEnded());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().at(0).startsWith(QStringLiteral("Run-time error '3024':\r\n\r\n")));
    EXPECT_TRUE(seam.messages().at(0).contains(QStringLiteral("kelva.mdb")));
    EXPECT_TRUE(seam.calls(QStringLiteral("ShowModal")).empty());
}

TEST_F(StartupTest, SecondInstanceEndsWithoutOpeningTheDatabase)
{
    // Taking the lock first makes this start the second instance. It must end without any call
    // through `seam`, so without any message box.
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.acquired());
    start();
    EXPECT_TRUE(programEnded());
    EXPECT_FALSE(g().MainDb.isOpen());
    EXPECT_TRUE(seam.calls().empty());
}

TEST_F(StartupTest, LockThatCannotBeTakenSaysWhyAndEndsWithAFailure)
{
    // A program folder that is not there: nothing can be locked.
    const QString gone = folder.file(QStringLiteral("gone"));
    // Pointing the program folder at a path that does not exist makes the lock fail. The message
    // gives that path, then a blank line and the system's reason.
    g().ProgramFolder = gone;
    seam.answerMsgBox(vbOK);
    start();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(programExitCode(), 1);
    EXPECT_FALSE(g().MainDb.isOpen());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().at(0).toStdString(), ("KELVA Morvex cannot start: it cannot lock its program folder " +
                                                    gone + "\r\n\r\nNo such file or directory.")
                                                       .toStdString());
}

// ---- Parameter row and sessions.

TEST_F(StartupTest, StartsOnTheFirstSessionWithTitleAndSessionList)
{
    withFirstSession();
    frmMain& main = start();
    ASSERT_FALSE(programEnded());
    EXPECT_TRUE(main.isVisible());
    // The caption and AppTitle end with a space after the year.
    EXPECT_EQ(main.Caption(), QStringLiteral("KELVA Morvex\u00AE 2014 "));
    EXPECT_EQ(g().AppTitle, QStringLiteral("KELVA Morvex\u00AE 2014 "));
    EXPECT_EQ(g().YearSuffix, QStringLiteral("14"));
    EXPECT_EQ(g().WorkAdjuster, 1.0);
    EXPECT_EQ(g().CurSesTab, QStringLiteral("DATA0001"));
    EXPECT_EQ(main.setchk->text(), QStringLiteral("0"));
    // The first entry of the session list is always the make-new entry; the sample's single real
    // session follows it.
    ASSERT_EQ(main.Combo1->count(), 2);
    EXPECT_EQ(main.Combo1->itemText(0), QStringLiteral("< - Make New Session - >"));
    EXPECT_EQ(main.Combo1->itemText(1), QStringLiteral("Sample"));
    EXPECT_EQ(main.Data3.Recordset()[QStringLiteral("Session")].Value().toString(), QStringLiteral("Sample"));
    EXPECT_EQ(main.cmboCurrentView->itemText(0), QStringLiteral("KELVA"));
    EXPECT_EQ(main.ViewTaggedCaption(), QStringLiteral("View Tagged"));
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(" | ").toStdString();
}

// A process of the program killed while a private folder of its was there (an import's copy of a workbook, a
// chosen file's changes taken in) left it; the next start takes such folders away, and leaves those of a
// process still running.
TEST_F(StartupTest, TakesAwayWhatKilledProcessesLeftInTheTemporaryFolder)
{
    // Private folders of both kinds are made under a temporary directory that TMPDIR points at, so
    // only folders this test made are counted.
    QTemporaryDir temporary;
    const QByteArray tmpdirBefore = qgetenv("TMPDIR");
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
    // The guard puts TMPDIR back on every exit from the test, including an early return from a
    // failed ASSERT.
    const auto restore = qScopeGuard([&] {
        if (hadTmpdir)
            qputenv("TMPDIR", tmpdirBefore);
        else
            qunsetenv("TMPDIR");
    });
    ASSERT_TRUE(qputenv("TMPDIR", QFile::encodeName(temporary.path())));
    struct Case {
        dao::PrivateFolderKind kind;
        bool killed;  // made by a process killed since, else by this one, still running
    };
    // Each kind has one folder left by a killed process and one held by this process, four folders
    // in all.
    const Case cases[] = {{dao::PrivateFolderKind::Workbook, true},
                          {dao::PrivateFolderKind::Workbook, false},
                          {dao::PrivateFolderKind::Reading, true},
                          {dao::PrivateFolderKind::Reading, false}};
    // The QTemporaryDir objects of the running cases live to the end of the test, so their folders
    // exist while the start-up cleans up.
    std::vector<std::unique_ptr<QTemporaryDir>> running;
    QStringList stay;
    for (const Case& c : cases) {
        if (c.killed) {
            killedHolding(temporary.path(), [&] {
                auto made = dao::makePrivateFolder(c.kind);
                QFile f(made->filePath("copy"));
                // Inside the process that will be killed, a failed write or flush of the four
                // bytes ends it at once with status 2, without destructors or exit handlers.
                if (!f.open(QIODevice::WriteOnly) || f.write("fees") != 4 || !f.flush())
                    std::_Exit(2);
                return made;
            });
        } else {
            running.push_back(dao::makePrivateFolder(c.kind));
            ASSERT_TRUE(running.back()->isValid());
            // Only the folder names of the running cases are expected to remain.
            stay << QFileInfo(running.back()->path()).fileName();
        }
    }
    const QDir there(temporary.path());
    // Before the start, all four folders must exist and carry one of the two name prefixes.
    ASSERT_EQ(there.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4);
    for (const QString& name : there.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ASSERT_TRUE(name.startsWith("kelva-workbook-") || name.startsWith("kelva-reading-")) << qPrintable(name);

    withFirstSession();
    start();
    ASSERT_FALSE(programEnded());
    // Both lists are sorted by name, so the comparison does not depend on directory order.
    stay.sort();
    EXPECT_EQ(there.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), stay);
}

// The start-up lets the message loop run once the window is shown: a code the user types then is looked up
// and stays, its row the grid's, when the start-up ends.
TEST_F(StartupTest, ACodeTypedWhileTheStartUpSettlesStays)
{
    withFirstSession();
    // The switch is set on, so the work-adjuster question tested further down does not interrupt
    // the start.
    db().Execute("UPDATE SESSIONS SET CURUSEADJ = -1");
    bool typed = false;
    // The hook runs when the start-up lets the message loop run, by which point the main window
    // must be loaded and visible.
    seam.onDoEvents([&] {
        frmMain* m = platform::forms().loadedOrNull<frmMain>();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(m->isVisible());
        platform::setText(m->Text1(0), "99213");
        typed = true;
    });
    frmMain& main = start();
    ASSERT_FALSE(programEnded());
    ASSERT_TRUE(typed);
    // After start() returns, the grid's current row is the one for the typed code, and the box
    // still shows it.
    EXPECT_EQ(main.Data1.Recordset()["CODEMOD"].Value().toString(), "99213");
    EXPECT_EQ(main.Text1(0)->text().trimmed(), "99213");
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(" | ").toStdString();
}

TEST_F(StartupTest, SessionListLeavesOutDefaultWhereverItStands)
{
    withFirstSession();
    {
        dao::Database d = db();
        // The new session copies every value column from 'Sample' and uses its own table name.
        d.Execute(
            QStringLiteral("INSERT INTO SESSIONS (Session, SESTAB, CURCONVF, CURCONVA, CURUSEADJ, "
                           "CURWORKGPCI, CURPRACGPCI, CURMALPGPCI, COLWS, COLVS) SELECT 'Another', 'DATA0002', "
                           "CURCONVF, CURCONVA, CURUSEADJ, CURWORKGPCI, CURPRACGPCI, CURMALPGPCI, COLWS, COLVS "
                           "FROM SESSIONS WHERE Session = 'Sample'"));
    }
    frmMain& main = start();
    QStringList items;
    for (int i = 0; i < main.Combo1->count(); ++i)
        items << main.Combo1->itemText(i);
    // The list holds the make-new entry and the real sessions in order, and never the default
    // session.
    EXPECT_EQ(items, QStringList({"< - Make New Session - >", "Sample", "Another"}));
}

TEST_F(StartupTest, CursesNamingNoSessionSettlesOnTheFirstRealSessionAndStoresIt)
{
    withFirstSession();
    // CURSES names a session that does not exist. The start falls back to the first real session
    // and writes its name back.
    db().Execute(QStringLiteral("UPDATE PARMS_CL SET CURSES = 'Gone'"));
    frmMain& main = start();
    EXPECT_EQ(main.Data3.Recordset()[QStringLiteral("Session")].Value().toString(), QStringLiteral("Sample"));
    EXPECT_EQ(parms("CURSES").toString(), QStringLiteral("Sample"));
    EXPECT_EQ(g().CurSesTab, QStringLiteral("DATA0001"));
}

TEST_F(StartupTest, OnlyTheDefaultSessionEndsTheProgram)
{
    // Without withFirstSession only the default session exists. SHOW_DISC 0 skips the agreement
    // and CreateTables 1 takes the start on to the session check, which ends with one run-time
    // error message.
    db().Execute(QStringLiteral("UPDATE PARMS_CL SET CreateTables = 1, SHOW_DISC = 0"));
    seam.answerMsgBox(vbOK);
    start();
    EXPECT_TRUE(programEnded());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().at(0).startsWith(QStringLiteral("Run-time error '3021':")));
}

// A state column of the parameter row, the value stored before the start, and the text expected
// after it.
struct StateCase {
    const char* name;
    const char* column;
    dao::Variant stored;
    const char* expected;
};

class StateDefaultTest : public StartupTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateDefaultTest, NullGetsItsDefaultAndAnyTextStays)
{
    withFirstSession();
    // The column name is formatted into the SQL, while the value goes in as a bound parameter, so
    // a Null Variant stores SQL NULL.
    db().Execute(QStringLiteral("UPDATE PARMS_CL SET %1 = ?").arg(QString::fromLatin1(GetParam().column)),
                 {GetParam().stored});
    start();
    EXPECT_FALSE(programEnded());
    const dao::Variant after = parms(QString::fromLatin1(GetParam().column));
    EXPECT_FALSE(after.isNull());
    // Only Null is replaced: each column has its own default, and stored text, even empty text, is
    // kept as it is.
    EXPECT_EQ(after.toString(), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(States, StateDefaultTest,
                         ::testing::Values(StateCase{"DmeNull", "DMESTATE", dao::Variant(), "AL"},
                                           StateCase{"LabNull", "LABSTATE", dao::Variant(), "AL"},
                                           StateCase{"JcdNull", "JCDSTATE", dao::Variant(), "CA"},
                                           StateCase{"DmeKept", "DMESTATE", dao::Variant("NY"), "NY"},
                                           StateCase{"JcdKept", "JCDSTATE", dao::Variant("TX"), "TX"},
                                           StateCase{"DmeEmptyTextStays", "DMESTATE", dao::Variant(""), ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, DmeposStateShowsInTheStateBox)
{
    withFirstSession();
    frmMain& main = start();
    // The sample's DME state is AL, the same as its default, and the state box shows it.
    EXPECT_EQ(main.Combo3->currentText(), QStringLiteral("AL"));
}

TEST_F(StartupTest, StartsWhenTheFirstRowsTagIsTheZeroLengthText)
{
    withFirstSession();
    {
        dao::Database d = db();
        d.Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = -1"));
        // The tag is blanked on the row with the lowest CODEMOD and on the row with the lowest
        // rowid, so the first row is covered whichever order the grid uses.
        d.Execute(
            QStringLiteral("UPDATE DATA0001 SET Tag = '' WHERE CODEMOD = (SELECT min(CODEMOD) FROM DATA0001) "
                           "OR rowid = (SELECT min(rowid) FROM DATA0001)"));
    }
    frmMain& main = start();
    // settleStarted() lets the work left after start() finish before the grid is read.
    settleStarted();
    ASSERT_FALSE(programEnded());
    EXPECT_TRUE(main.isVisible());
    auto& rs = main.Data1.Recordset();
    rs.MoveFirst();
    // The first field of the first row comes back as an empty string rather than failing the
    // start, and the code box is still filled.
    EXPECT_EQ(rs.Fields(0).Value().toString(), QString());
    EXPECT_FALSE(main.Text1(0)->text().isEmpty());
}

// ---- A failure while the grid is filled.

struct BrokenSessionCase {
    const char* name;
    const char* statement;  // run on the program's database before the start
};

class BrokenSessionStartTest : public StartupTest, public ::testing::WithParamInterface<BrokenSessionCase> {};

// The current session's table cannot be read: the start-up says so once and leaves a visible window that
// still holds the single-instance lock and can switch to a good session.
TEST_P(BrokenSessionStartTest, ShowsOneMessageThenTheWindowThatCanSwitchToAGoodSession)
{
    withFirstSession();
    {
        dao::Database d = db();
        d.Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = -1"));
        // A second session 'Good' is created from 'Sample'. The expectations below show it gets
        // table DATA0002, which the broken statement leaves alone.
        db::createSession(d, {QStringLiteral("Good"), QStringLiteral("Sample"), 2, {}});
        d.Execute(QString::fromLatin1(GetParam().statement));
    }
    // The one message box is answered OK, so the start goes on to leave the window open.
    seam.answerMsgBox(vbOK);
    frmMain& main = start();
    ASSERT_FALSE(programEnded());
    ASSERT_EQ(seam.messages().size(), 1);
    // The message is the start-up's own wording, not raw run-time error text.
    EXPECT_FALSE(seam.messages().at(0).startsWith(QStringLiteral("Run-time error")));
    EXPECT_TRUE(main.isVisible());
    // A busy count back at 0 shows every busy mark taken during the start was released.
    EXPECT_EQ(platform::busyCount(), 0);

    // A second start finds the program running.
    EXPECT_FALSE(SingleInstance(folder.path()).acquired());

    const int good = main.Combo1->findText(QStringLiteral("Good"));
    ASSERT_GT(good, 0);
    // Choosing the good session raises no further message, stores it as current and fills the grid
    // with rows and more than one column.
    platform::setListIndex(main.Combo1, good);
    EXPECT_EQ(seam.messages().size(), 1) << qPrintable(seam.messages().join(" | "));
    EXPECT_EQ(parms(QStringLiteral("CURSES")).toString(), QStringLiteral("Good"));
    EXPECT_EQ(g().CurSesTab, QStringLiteral("DATA0002"));
    EXPECT_GT(main.Data1.Recordset().RecordCount(), 0);
    EXPECT_GT(main.dbg->ColumnCount(), 1);
}

// Both cases leave the current session unreadable: one drops its table, the other points SESTAB at
// a table name that is not there.
INSTANTIATE_TEST_SUITE_P(Breaks, BrokenSessionStartTest,
                         ::testing::Values(BrokenSessionCase{"TableDropped", "DROP TABLE DATA0001"},
                                           BrokenSessionCase{
                                               "SestabNamesNoTable",
                                               "UPDATE SESSIONS SET SESTAB = 'DATA0099' WHERE Session = 'Sample'"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fault of the program (no failure of the data layer) while the grid is filled ends the start-up as a failure
// there does: said once, in the clerk's words (never C++'s), and the window stays for the clerk.
TEST_F(StartupTest, AFaultOfTheProgramWhileTheGridIsFilledIsSaidInTheClerksWordsAndTheWindowStays)
{
    withFirstSession();
    db().Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = -1"));
    // The fault is tied to the seam's clock and armed to strike after it is read, during the grid
    // fill.
    FaultAtTheHourglass faulty(seam.Now());
    faulty.armAfterTheClock();
    faulty.expectMsgBox(QStringLiteral("Invalid procedure call or argument"), vbOKOnly);
    frmMain* started = nullptr;
    // The fault must not escape start(): it is caught, shown in the expected wording, and the
    // window stays usable.
    EXPECT_NO_THROW(started = &start());
    EXPECT_TRUE(faulty.struck());
    faulty.verifyNothingLeft();
    EXPECT_FALSE(programEnded());
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(started->isVisible());
    EXPECT_EQ(platform::busyCount(), 0);
}

// ---- The dated notices.

struct NoticeCase {
    // One run of the notice check: the seam's date, the stored EXPMSG value, the number of notice
    // windows expected, and whether the last one was the update notice.
    const char* name;
    QDate today;
    int expmsg;
    int shown;          // how often the notice window is shown
    bool updateNotice;  // Label2 carries the update text
};

class NoticeTest : public StartupTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTest, ShowsInsideItsDateWindowOnly)
{
    withFirstSession();
    db().Execute(QStringLiteral("UPDATE PARMS_CL SET EXPMSG = ?"), {GetParam().expmsg});
    seam.setNow(QDateTime(GetParam().today, QTime(10, 0)));
    int shown = 0;
    QString label2;
    // One handler is registered for each showing the case expects, so a case expecting none
    // registers no handler.
    for (int i = 0; i < GetParam().shown; ++i)
        seam.onModal<frmExpireMsg>([&](frmExpireMsg& w) {
            ++shown;
            // label2 keeps the text of the last window shown; with none shown it stays empty and
            // cannot carry the update text.
            label2 = w.Label2->text();
            w.Command1->click();
        });
    start();
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(label2.startsWith(QStringLiteral("KELVA Morvex Update Notification - ")), GetParam().updateNotice);
    EXPECT_FALSE(programEnded());
}

// Only the day changes between neighbouring cases, testing each edge of the notice windows. EXPMSG
// 2, the value stored by ticking the reminder, turns off the later notice but not the update
// notice.
INSTANTIATE_TEST_SUITE_P(Dates, NoticeTest,
                         ::testing::Values(NoticeCase{"LastOctober", QDate(2014, 10, 31), 0, 0, false},
                                           NoticeCase{"FirstNovember", QDate(2014, 11, 1), 0, 1, true},
                                           NoticeCase{"NewYearOnceOnly", QDate(2015, 1, 1), 0, 1, true},
                                           NoticeCase{"SecondJanuary", QDate(2015, 1, 2), 0, 1, false},
                                           NoticeCase{"SecondJanuaryTurnedOff", QDate(2015, 1, 2), 2, 0, false},
                                           NoticeCase{"NovemberEvenWhenTurnedOff", QDate(2014, 11, 20), 2, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ReminderTickedTurnsTheOldDataReminderOff)
{
    withFirstSession();
    seam.setNow(QDateTime(QDate(2015, 3, 1), QTime(10, 0)));
    seam.onModal<frmExpireMsg>([](frmExpireMsg& w) {
        // Ticking Check1 before closing stores EXPMSG 2, the value the turned-off notice cases
        // use.
        w.Check1->setChecked(true);
        w.Command1->click();
    });
    start();
    EXPECT_EQ(parms("EXPMSG").toLongLong(), 2);
}

// ---- The work-adjuster warning.

class WorkAdjusterTest : public StartupTest, public ::testing::WithParamInterface<int> {};

TEST_P(WorkAdjusterTest, YesStoresTheSwitchNoLeavesItForTheNextStart)
{
    const int answer = GetParam();
    withFirstSession();
    // CURUSEADJ 0 means the switch was left off, which raises the yes/no question with the exact
    // text and title below.
    db().Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = 0 WHERE Session = 'Sample'"));
    seam.expectMsgBox(QStringLiteral("Note: The required .8806 work adjuster setting was left unchecked from the "
                                     "last session of KELVA Morvex.  For accurate Medicare fee schedules, this "
                                     "setting must be enabled. Select YES to reset this default on. Select NO "
                                     "to continue this KELVA Morvex session without the work adjuster. If you "
                                     "are uncertain on how to answer this question, we recommend selecting "
                                     "YES."),
                      vbYesNo, answer, kWarningTitle);
    start();
    const dao::Variant stored = db().scalar(QStringLiteral("SELECT CURUSEADJ FROM SESSIONS WHERE Session = 'Sample'"));
    // Only YES writes the switch back as on. Either way this start runs with WorkAdjuster at 1.0.
    EXPECT_EQ(stored.toBool(), answer == vbYes);
    EXPECT_EQ(g().WorkAdjuster, 1.0);
}

// Instances are named Yes and No after the answer.
INSTANTIATE_TEST_SUITE_P(Answers, WorkAdjusterTest, ::testing::Values(vbNo, vbYes),
                         [](const auto& info) { return std::string(info.param == vbYes ? "Yes" : "No"); });

TEST_F(StartupTest, NullWorkAdjusterShowsNoWarning)
{
    withFirstSession();
    // A Null switch does not lead to the question. The start reports the value it cannot take and
    // is answered OK here.
    db().Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = NULL WHERE Session = 'Sample'"));
    // The session values cannot take a Null switch: the start-up says so and goes no further.
    seam.answerMsgBox(vbOK);
    start();
    for (const auto& call : seam.calls(QStringLiteral("MsgBox")))
        EXPECT_NE(call.title, kWarningTitle);
}

// ---- Resize and shut-down.

TEST_F(StartupTest, ResizeKeepsTheMinimumSizeAndHonoursSkipRecolumnize)
{
    withFirstSession();
    frmMain& main = start();
    // The window is set to normal state first, so the resize rules for a normal window apply.
    main.setWindowState(vbNormal);
    main.setWidth(6000);
    main.setHeight(4000);
    main.Form_Resize();
    // Twips become whole pixels: 15 twips a pixel.
    EXPECT_NEAR(main.Width(), 9600, 15);
    EXPECT_NEAR(main.Height(), 5800, 15);

    // A resize with SkipRecolumnize set to -1 uses up the flag and clears it to 0.
    g().SkipRecolumnize = -1;
    main.Form_Resize();
    EXPECT_EQ(g().SkipRecolumnize, 0);
}

TEST_F(StartupTest, ClosingTheMainWindowClosesTheQuickViewAndEndsTheProgram)
{
    withFirstSession();
    frmMain& main = start();
    load<frmPlimView>();
    // PlimViewActive -1 marks the quick view as open, which the close and resize paths check.
    g().PlimViewActive = -1;
    // Unloading through the control menu is allowed, takes the quick view with it, leaves no form
    // loaded and ends the program.
    EXPECT_TRUE(platform::forms().Unload(main, vbFormControlMenu));
    EXPECT_FALSE(platform::forms().isLoaded<frmPlimView>());
    EXPECT_TRUE(platform::forms().loaded().empty());
    EXPECT_TRUE(programEnded());
}

TEST_F(StartupTest, RestoringTheWindowClosesTheQuickView)
{
    withFirstSession();
    frmMain& main = start();
    load<frmPlimView>();
    g().PlimViewActive = -1;
    // A resize while the quick view is marked active unloads it and clears the flag to 0.
    main.Form_Resize();
    EXPECT_FALSE(platform::forms().isLoaded<frmPlimView>());
    EXPECT_EQ(g().PlimViewActive, 0);
}

}  // namespace

TEST_F(StartupTest, FederalRegisterMenuWithoutTheDocumentSaysSo)
{
    frmMain& w = startMain();
    ASSERT_FALSE(programEnded());
    // This sets the result the seam's shell-open call returns; with it the menu command reports
    // that no reader could be opened.
    seam.shellResult(2);
    seam.expectMsgBox("Could not open a pdf reader for viewing document.", vbOKOnly);
    // Menu item 6 of mnumain is the command that opens the document.
    w.mnumain(6)->trigger();
}

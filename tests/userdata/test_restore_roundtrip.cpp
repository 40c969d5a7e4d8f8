#include "support/StartedProgram.h"
#include "userdata/RestoreMessages.h"

#include "db/feequery.h"
#include "db/sessions.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "export/session/frmExportInfo.h"
#include "sessions/frmDropSession.h"
#include "sessions/frmNewSession.h"
#include "userdata/frmBackup.h"
#include "userdata/restore.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <utility>
#include <vector>

namespace {

namespace col = db::feecol;

struct RoundTripCase {
    const char* name;
    QStringList others;                                        // sessions made besides the first, "Sample"
    std::vector<std::pair<const char*, const char*>> renames;  // before the backup, old name -> new name
    int restores;                                              // each after a change and followed by a new start
};

// The clerk's way back to yesterday, in the installation that made the backup: S1 of 99213 typed in every
// session, File > Backup/Restore > "Create Backup File", S1 changed, "Restore ", Yes, and the program started
// again on the same database.
class RestoreRoundTripTest : public StartedProgram, public ::testing::WithParamInterface<RoundTripCase> {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        const RoundTripCase& c = GetParam();
        dao::Database d = db();
        prepare(d);
        withFirstSession();
        for (const QString& name : c.others)
            ASSERT_FALSE(db::createUserSession(d, name, db::kDefaultSession).isEmpty());
        for (const auto& [from, to] : c.renames)
            ASSERT_TRUE(db::renameSession(d, from, to));
        d.Execute("UPDATE PARMS_CL SET CURSES = (SELECT Session FROM SESSIONS WHERE SESTAB = 'DATA0001')");
        names = db::sessionNames(d).mid(1);
        startMain();
    }

    // Changes the database before the first session is made.
    virtual void prepare(dao::Database&) {}
    void choose(const QString& session)
    {
        const int i = main->Combo1->findText(session);
        ASSERT_GE(i, 0) << qPrintable(session);
        platform::setListIndex(main->Combo1, i);
        ASSERT_EQ(g().CurSesName, session);
    }
    // Types S1 of 99213 into the grid of the session shown, and Enter.
    void typeS1(const QString& session, double value)
    {
        choose(session);
        goToCode(*main, "99213");
        const int row = int(main->Data1.Recordset().AbsolutePosition());
        main->dbg->setCurrentIndex(main->dbg->model()->index(row, col::S1));
        QTest::keyClick(main->dbg, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(main->dbg->indexWidget(main->dbg->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, QString::number(value));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // S1 of 99213 as the grid of that session shows it.
    double shownS1(const QString& session)
    {
        choose(session);
        goToCode(*main, "99213");
        return main->Data1.Recordset().Fields(col::S1).Value().toDouble();
    }
    // Every session's S1, by 1.25 and the session's place from `base` on.
    void typeEvery(double base)
    {
        for (int i = 0; i < names.size(); ++i)
            typeS1(names[i], base + 1.25 * i);
    }
    // Every session shows the values typeEvery(base) gives.
    void expectEvery(double base)
    {
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(shownS1(names[i]), base + 1.25 * i) << qPrintable(names[i]);
    }
    frmBackup& backupWindow()
    {
        main->mnufile(10)->trigger();
        return forms().get<frmBackup>();
    }
    void restoreAndStartAgain()
    {
        seam.expectMsgBox(restore::kQuestion, vbYesNo, vbYes, restore::kQuestionTitle);
        seam.expectMsgBox(restoretest::closingReplacing(names), vbOKOnly);
        backupWindow().Command2->click();
        settle();
        ASSERT_TRUE(programEnded());
        EndProgram();
        forms().discardAll();
        settle();
        resetProgramEnded();
        const qsizetype told = seam.messages().size();
        main = &start();
        while (platform::busyCount() > 0)
            platform::SetBusyCursor(0);
        EXPECT_EQ(seam.messages().mid(told), QStringList());
    }

    QStringList names;  // the sessions in stored order, "Default" left out
};

TEST_P(RestoreRoundTripTest, EverySessionHoldsWhatWasBackedUp)
{
    const RoundTripCase& c = GetParam();
    typeEvery(10);
    expectEvery(10);
    seam.expectMsgBox("Backup complete", vbOKOnly);
    backupWindow().Command1->click();
    settle();
    for (int n = 0; n < c.restores; ++n) {
        SCOPED_TRACE(n + 1);
        typeEvery(50 + 10 * n);
        expectEvery(50 + 10 * n);
        restoreAndStartAgain();
        // The session the clerk worked in last is current again.
        EXPECT_EQ(g().CurSesName, names.last());
        EXPECT_EQ(db::sessionNames(g().MainDb).mid(1), names);
        expectEvery(10);
    }
}

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreRoundTripTest,
                         ::testing::Values(RoundTripCase{"OneSession", {}, {}, 1},
                                           RoundTripCase{"TwoSessions", {"Branch"}, {}, 1},
                                           RoundTripCase{"ThreeSessions", {"Branch", "Annex"}, {}, 1},
                                           RoundTripCase{"AfterARename",
                                                         {"Branch", "Annex"},
                                                         {{"Sample", "Main Office"}, {"Branch", "North Branch"}},
                                                         1},
                                           RoundTripCase{"TwiceInARow", {"Branch"}, {}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The clerk's routine over the years.

// A backup, a change, "Restore " and a new start, thirty times over, each backup taken of what the restore before
// it left: what was backed up last is back after each restore, and then the restored sessions work as sessions
// do. Each name a restore gives must fit the session list however often the session has been restored.
class RestoreRoutineTest : public RestoreRoundTripTest {
protected:
    // Thirty restores of a few codes show what thirty of the whole list would.
    void prepare(dao::Database& d) override
    {
        d.Execute(
            "DELETE FROM DATA0000 WHERE CODEMOD NOT IN (SELECT CODEMOD FROM DATA0000 ORDER BY CODEMOD LIMIT 20) "
            "AND CODEMOD <> '99213'");
    }
    void backUp()
    {
        seam.expectMsgBox("Backup complete", vbOKOnly);
        backupWindow().Command1->click();
        settle();
    }
    // A new session "Extra", made from the defaults in the new-session window, becomes the current one.
    void makeExtra()
    {
        frmNewSession& w = load<frmNewSession>();
        w.cmd(1)->click();
        QTest::keyClicks(w.Text1, "Extra");
        seam.expectMsgBox(
            "The new session has been created and is available in the drop down session box on the "
            "main browser.",
            vbOKOnly);
        w.cmd(1)->click();
        settle();
        choose("Extra");
    }
    // File > Export > the session, all codes and all columns, to a comma-delimited file: the file's text.
    QString exported(const QString& file)
    {
        main->mnuFileExport(0)->trigger();
        frmExportInfo& w = forms().get<frmExportInfo>();
        w.Option2(0)->click();
        seam.answerFileDialog(out.filePath(file));
        seam.expectMsgBox("File exported successfully", vbOKOnly);
        w.Command1(2)->click();
        settle();
        QFile f(out.filePath(file));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    frmDropSession& dropRenameWindow()
    {
        main->mnufile(5)->trigger();
        return forms().get<frmDropSession>();
    }
    void rename(const QString& from, const QString& to)
    {
        frmDropSession& w = dropRenameWindow();
        platform::setListIndex(w.Combo2, w.Combo2->findText(from));
        QTest::keyClicks(w.Text1, to);
        w.Command1(4)->click();
        settle();
    }
    void drop(const QString& session)
    {
        frmDropSession& w = dropRenameWindow();
        w.Command1(1)->click();
        platform::setListIndex(w.Combo1, w.Combo1->findText(session));
        seam.expectMsgBox(
            "This is your last chance to cancel this procedure.  Clicking on OK will permenantly remove "
            "the selected session.\r\n\r\nSession: " +
                session,
            vbOKCancel, vbOK);
        w.Command1(2)->click();
        settle();
    }

    QTemporaryDir out;
};

TEST_P(RestoreRoutineTest, EveryRestoreBringsBackTheLastBackupAndTheSessionsWorkOn)
{
    const RoundTripCase& c = GetParam();
    for (int n = 0; n < c.restores; ++n) {
        SCOPED_TRACE(n + 1);
        typeEvery(10 * n);
        backUp();
        typeEvery(10 * n + 5);
        restoreAndStartAgain();
        EXPECT_EQ(db::sessionNames(g().MainDb).mid(1), names);
        expectEvery(10 * n);
        ASSERT_FALSE(HasFailure());
    }
    const double last = 10.0 * (c.restores - 1);
    makeExtra();
    dao::Database d = db();
    for (int i = 0; i < names.size(); ++i) {
        const QString renamed = names[i] + " Old";
        // Switched to, its values shown and exported.
        EXPECT_EQ(shownS1(names[i]), last + 1.25 * i);
        const QStringList rows = exported(QStringLiteral("session%1.csv").arg(i)).split('\n');
        EXPECT_EQ(rows.filter(QStringLiteral("\"99213\"")).size(), 1) << qPrintable(names[i]);
        // Renamed and deleted, its table with it.
        choose("Extra");
        const QString table = d.scalar("SELECT SESTAB FROM SESSIONS WHERE Session = ?", {names[i]}).toString();
        rename(names[i], renamed);
        EXPECT_EQ(d.scalar("SELECT SESTAB FROM SESSIONS WHERE Session = ?", {renamed}).toString(), table);
        drop(renamed);
        EXPECT_FALSE(d.hasTable(table)) << qPrintable(table);
        EXPECT_EQ(main->Combo1->findText(renamed), -1);
    }
    EXPECT_EQ(db::sessionNames(d), QStringList({"Default", "Extra"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreRoutineTest,
                         ::testing::Values(RoundTripCase{"OneSession", {}, {}, 30},
                                           RoundTripCase{"TwoSessions", {"Branch"}, {}, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

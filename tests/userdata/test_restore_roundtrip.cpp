#include "support/StartedProgram.h"
#include "userdata/RestoreMessages.h"

#include "db/feequery.h"
#include "db/sessions.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "userdata/frmBackup.h"
#include "userdata/restore.h"

#include <QLineEdit>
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
        withFirstSession();
        dao::Database d = db();
        for (const QString& name : c.others)
            ASSERT_FALSE(db::createUserSession(d, name, db::kDefaultSession).isEmpty());
        for (const auto& [from, to] : c.renames)
            ASSERT_TRUE(db::renameSession(d, from, to));
        d.Execute("UPDATE PARMS_CL SET CURSES = (SELECT Session FROM SESSIONS WHERE SESTAB = 'DATA0001')");
        names = db::sessionNames(d).mid(1);
        startMain();
    }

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

}  // namespace

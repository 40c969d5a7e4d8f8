#include "userdata/RestoreFixture.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

using restore::kQuestion;
using restore::kQuestionTitle;
using namespace restoretest;

// ---- Twenty sessions named the usual way.

class RestoreTwentyTest : public BackupTest {
protected:
    static QString table(int n) { return QStringLiteral("DATA%1").arg(n, 4, 10, QLatin1Char('0')); }
    void SetUp() override
    {
        BackupTest::SetUp();
        resetProgramEnded();
        addCode({{"CODEMOD", "99213"}, {"CPT", "99213"}, {"calcflag", 1}});
        addCode({{"CODEMOD", "71010"}, {"CPT", "71010"}, {"calcflag", 1}});
        for (int n = 1; n <= 20; ++n) {
            addSession(QStringLiteral("Session %1").arg(n), table(n));
            db().Execute("UPDATE " + table(n) + " SET S1 = " + QString::number(n) + " WHERE CODEMOD = '71010'");
        }
        backupCompletes();
    }
    void TearDown() override
    {
        // The end of the program leaves Qt's quit pending, which would close the next cases' real dialogs at
        // once: one turn of the application's own loop clears it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        resetProgramEnded();
        BackupTest::TearDown();
    }
    // Drops the sessions first..20, rows and tables.
    void dropFrom(int first)
    {
        for (int n = first; n <= 20; ++n) {
            db().Execute("DROP TABLE " + table(n));
            db().Execute("DELETE FROM SESSIONS WHERE SESTAB = ?", {table(n)});
        }
    }
    void restoreEnds(const QStringList& replaced)
    {
        seam.expectMsgBox(kQuestion, vbYesNo, vbYes, kQuestionTitle);
        seam.expectMsgBox(closingReplacing(replaced), vbOKOnly);
        load<frmBackup>().Command2_Click();
        settle();
        EXPECT_TRUE(programEnded());
    }
    // Every session of the set in the database, in stored order, on its table followed by "1" and with its S1.
    void expectEverySessionAsBackedUp()
    {
        EXPECT_EQ(db::sessionNames(db()), QStringList({"Default"}) + names(1, 20));
        for (int n = 1; n <= 20; ++n) {
            const QString restored = table(n) + "1";
            EXPECT_EQ(db().scalar("SELECT Session FROM SESSIONS WHERE SESTAB = ?", {restored}).toString(),
                      QStringLiteral("Session %1").arg(n));
            EXPECT_EQ(db().scalar("SELECT S1 FROM \"" + restored + "\" WHERE CODEMOD = '71010'").toLongLong(), n);
        }
    }
    static QStringList names(int from, int to)
    {
        QStringList out;
        for (int n = from; n <= to; ++n)
            out << QStringLiteral("Session %1").arg(n);
        return out;
    }
};

TEST_F(RestoreTwentyTest, FreshDatabaseTakesEverySession)
{
    dropFrom(1);
    restoreEnds({});
    expectEverySessionAsBackedUp();
}

// The database the set came from, some sessions deleted since and the others changed: every session holds what was
// backed up, the ones still there in their places.
TEST_F(RestoreTwentyTest, DatabaseItCameFromGetsBackWhatWasBackedUp)
{
    dropFrom(12);
    for (int n = 1; n <= 11; ++n)
        db().Execute("UPDATE " + table(n) + " SET S1 = 99");
    restoreEnds(names(1, 11));
    expectEverySessionAsBackedUp();
    for (int n = 1; n <= 20; ++n)
        EXPECT_FALSE(db().hasTable(table(n))) << qPrintable(table(n));
}

// Every name in the database: each session is replaced in its stored place, and the current one stays current.
TEST_F(RestoreTwentyTest, DatabaseWithEveryNameGetsEverySessionBack)
{
    db().Execute("UPDATE PARMS_CL SET CURSES = 'Session 7'");
    for (int n = 1; n <= 20; ++n)
        db().Execute("UPDATE " + table(n) + " SET S1 = 0, Tag = '+'");
    restoreEnds(names(1, 20));
    expectEverySessionAsBackedUp();
    EXPECT_EQ(db().scalar("SELECT CURSES FROM PARMS_CL").toString(), "Session 7");
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(db().scalar("SELECT count(*) FROM \"" + table(n) + "1\" WHERE Tag IS NOT NULL").toLongLong(), 0);
}

}  // namespace

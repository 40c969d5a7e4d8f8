/*
 * Tests the backup window and the replacement of the set of backup files in the backup folder,
 * driving them through the fixture's helpers (addThreeSessions, backupCompletes, backupFails,
 * openBackup, backupFolderFiles). The tests check that a completed backup leaves one file per
 * session (named by its SESTAB) plus backupAllSess.mdb. They also check how each code column is
 * converted and that each file's amounts use that session's own factors. Further tests check that
 * a failed backup leaves the previous set byte for byte, and that a move stopped at any step still
 * leaves a whole set. The failure and move fixtures run a backup in SetUp and compare later folder
 * contents with the snapshot they take. A move watcher installed for a test is always cleared
 * afterwards.
 */
#include "userdata/BackupFixture.h"
#include "support/ReadableTexts.h"
#include "support/SampleDb.h"

#include "export/ExprtInd.h"
#include "userdata/frmBackup.h"
#include "userdata/backupset.h"
#include "userdata/restore.h"

#include "db/feeformulas.h"
#include "db/feequery.h"
#include "db/sessions.h"
#include "platform/controls/BusyCursor.h"
#include "platform/dao/Transaction.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/controls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

namespace {

// Collects the first field of every row, in the recordset's order, with null written as "<null>",
// so a whole column can be compared with one QStringList. A query with no rows gives an empty
// list.
QStringList column(dao::Database& d, const QString& sql)
{
    QStringList out;
    dao::Recordset rs = d.OpenRecordset(sql);
    for (; !rs.EOF(); rs.MoveNext())
        out << (rs[0].Value().isNull() ? QStringLiteral("<null>") : rs[0].Value().toString());
    return out;
}

// Only the column name is pasted into the SQL text, inside double quotes. The code value is bound
// as a parameter, so it matches the Codemod text exactly.
dao::Variant cell(dao::Database& d, const QString& codemod, const QString& col)
{
    return d.scalar(QStringLiteral("SELECT \"%1\" FROM Data0000Bkp WHERE Codemod = ?").arg(col), {codemod});
}

// Writing null as "<null>" keeps it apart from a zero-length string. For example, ZeroLengthTag
// expects "" while NullTag expects "<null>" for the same column.
QString shown(const dao::Variant& v)
{
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// ---- A complete backup of three sessions.

TEST_F(BackupTest, ThreeSessionsGiveTheirFilesRowsInQueryOrderAndTheWindowCloses)
{
    addThreeSessions();
    // Raises the busy count twice. After the backup the expected count is 2 - 1 = 1, which shows
    // the backup lowered it exactly once and never raised it.
    platform::SetBusyCursor(11);
    platform::SetBusyCursor(11);
    backupCompletes();

    EXPECT_FALSE(forms().isLoaded<frmBackup>());
    EXPECT_FALSE(forms().isLoaded<ExprtInd>());
    EXPECT_EQ(platform::busyCount(), 1);  // lowered once, never raised
    // Drops the busy count back to zero so that later tests start without a busy cursor.
    platform::SetBusyCursor(0);

    // std::map keeps names in byte order, so the capital DATA files come before
    // "backupAllSess.mdb". DATA0002 sorts before DATA00031 because '2' < '3' at the seventh
    // character.
    std::map<QString, QByteArray> files = backupFolderFiles();
    QStringList names;
    for (const auto& [name, bytes] : files)
        names << name;
    EXPECT_EQ(names, QStringList({"DATA0001.mdb", "DATA0002.mdb", "DATA00031.mdb", "backupAllSess.mdb"}));
    // The staging folder for the new set must be gone after a successful run.
    EXPECT_FALSE(QDir(backupFile(".newset")).exists());

    dao::Database all = openBackup("backupAllSess.mdb");
    // Rows of allsessions follow the session query's order (Office, Restored, Clinic), not the
    // order of the table names. The SESTAB list checked next is therefore not sorted.
    EXPECT_EQ(column(all, "SELECT Session FROM allsessions ORDER BY rowid"),
              QStringList({"Office", "Restored", "Clinic"}));
    EXPECT_EQ(column(all, "SELECT SESTAB FROM allsessions ORDER BY rowid"),
              QStringList({"DATA0001", "DATA00031", "DATA0002"}));
    // Each session file holds exactly one SESSIONSBKP row, its own, and the same three codes in
    // insertion order.
    for (const QString table : {"DATA0001", "DATA00031", "DATA0002"}) {
        SCOPED_TRACE(table.toStdString());
        dao::Database one = openBackup(table + ".mdb");
        EXPECT_EQ(column(one, "SELECT SESTAB FROM SESSIONSBKP"), QStringList({table}));
        EXPECT_EQ(column(one, "SELECT Codemod FROM Data0000Bkp ORDER BY rowid"),
                  QStringList({"0001F", "71010", "99213"}));
    }
}

TEST_F(BackupTest, SessionRowsCarryTheirTwentyThreeColumnsAndNoLayout)
{
    addThreeSessions();
    backupCompletes();
    dao::Database restored = openBackup("DATA00031.mdb");
    dao::Recordset row = restored.OpenRecordset(QStringLiteral("SESSIONSBKP"));
    // The copied session row has exactly 23 columns. Any added or dropped column fails here.
    EXPECT_EQ(row.FieldCount(), 23);
    EXPECT_EQ(row["Session"].Value().toString(), "Restored");
    EXPECT_DOUBLE_EQ(row["CURCONVA"].Value().toDouble(), 0.05);
    EXPECT_DOUBLE_EQ(row["CURWORKGPCI"].Value().toDouble(), 1.094);
    EXPECT_EQ(row["GEOLOC"].Value().toString(), "NEW YORK - MANHATTAN");
    EXPECT_EQ(row["SelectZip"].Value().toString(), "10001");
    EXPECT_EQ(row["S1NAME"].Value().toString(), "S1");
    dao::Database office = openBackup("DATA0001.mdb");
    // S1NAME differs per session, so this shows each file takes its own session's row rather than
    // a shared one.
    EXPECT_EQ(shown(office.scalar("SELECT S1NAME FROM SESSIONSBKP")), "Office fees");

    dao::Database all = openBackup("backupAllSess.mdb");
    EXPECT_EQ(shown(all.scalar("SELECT GEOLOC FROM allsessions WHERE SESTAB = 'DATA00031'")), "NEW YORK - MANHATTAN");
}

// One parameter row of the column test. The name becomes the test's name, and expected is compared
// through shown().
struct ColumnCase {
    const char* name;
    const char* codemod;
    const char* column;
    const char* expected;  // "<null>" for an empty column
};

// Runs the same fixture once per ColumnCase, building a fresh set of three sessions each time.
class BackupColumnTest : public BackupTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(BackupColumnTest, OfficeFileHoldsTheConvertedValue)
{
    addThreeSessions();
    backupCompletes();
    dao::Database office = openBackup("DATA0001.mdb");
    EXPECT_EQ(shown(cell(office, GetParam().codemod, GetParam().column)), QString::fromLatin1(GetParam().expected));
}

// Case names must be unique, valid test identifiers because the lambda uses them as test names.
// The cases show the conversions: NFTPERVU becomes text without a leading zero (".50", "12.00"),
// and FTPERVU stays numeric ("0.4"). A null value stays null through the dependent amounts. USRDF
// made only of capital X's becomes null while lower-case x's are copied.
INSTANTIATE_TEST_SUITE_P(Cases, BackupColumnTest,
                         ::testing::Values(ColumnCase{"RvuAsTextWithoutLeadingZero", "99213", "NFTPERVU", ".50"},
                                           ColumnCase{"RvuTwelve", "71010", "NFTPERVU", "12.00"},
                                           ColumnCase{"OtherRvuAsNumber", "99213", "FTPERVU", "0.4"},
                                           ColumnCase{"UnpricedParticipating", "71010", "QNPART", "0.00"},
                                           ColumnCase{"UnpricedFacilityLimiting", "71010", "QFLC", "0.00"},
                                           ColumnCase{"NullRvuStaysEmpty", "0001F", "WORKZ", "<null>"},
                                           ColumnCase{"NullRvuLeavesAmountEmpty", "0001F", "QNPART", "<null>"},
                                           ColumnCase{"NullRvuLeavesLimitingEmpty", "0001F", "QFLC", "<null>"},
                                           ColumnCase{"EmptyNoteStaysEmpty", "71010", "Notes", "<null>"},
                                           ColumnCase{"CapitalXsAreEmpty", "99213", "USRDF", "<null>"},
                                           ColumnCase{"SmallXsAreCopied", "71010", "USRDF", "xxxxxxx"},
                                           ColumnCase{"UserField", "0001F", "USRDF", "A1"},
                                           ColumnCase{"NullTag", "71010", "Tag", "<null>"},
                                           ColumnCase{"TaggedTag", "99213", "Tag", "+"},
                                           ColumnCase{"ZeroLengthTag", "0001F", "Tag", ""},
                                           ColumnCase{"OwnSchedule", "99213", "S1", "101.5"},
                                           ColumnCase{"GlobalUnchanged", "99213", "Global", "XXX"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares each file with the row source the backup reads (backupFeeQuery with that session's
// factors), converted by backupset::converted for each entry of codeColumns. This checks that
// every column is wired to its source and conversion, rather than checking values by hand.
TEST_F(BackupTest, EveryFileHoldsItsRowSourceConvertedColumnByColumn)
{
    addThreeSessions();
    // Gives code 71010 in DATA0002 a CR LF note, an all-capital user field, a zero-length tag and
    // extra numeric values, so each kind of conversion is met at least once.
    db().Execute(
        "UPDATE DATA0002 SET NOTES = 'x' || char(13) || char(10) || 'y', USRDF = 'XXXXXXX', Tag = '', "
        "S4 = 2, Freq3 = 0.25 WHERE CODEMOD = '71010'");
    backupCompletes();
    // DATA0000 is left out because no backup file is written for it, as
    // OnlyDefaultGivesAnEmptyListAndNoProgressWindow shows.
    dao::Recordset sessions = db().OpenRecordset("SELECT * FROM SESSIONS WHERE SESTAB <> 'DATA0000'");
    for (; !sessions.EOF(); sessions.MoveNext()) {
        const db::SessionRow session(sessions);
        const QString table = session.get(db::SessionRow::SESTAB);
        SCOPED_TRACE(table.toStdString());
        const db::FeeQuery q = db::backupFeeQuery(db::feeFactors(session), table);
        dao::Recordset source = db().OpenRecordset(q.sql, q.params);
        dao::Database file = openBackup(table + ".mdb");
        dao::Recordset written = file.OpenRecordset("SELECT * FROM Data0000Bkp ORDER BY rowid");
        // Both recordsets advance together. The ASSERT stops at the first missing written row, and
        // the EXPECT after the loop catches any extra written row.
        for (; !source.EOF(); source.MoveNext(), written.MoveNext()) {
            ASSERT_FALSE(written.EOF());
            for (const backupset::CodeColumn& c : backupset::codeColumns()) {
                const dao::Variant expected = backupset::converted(c.conversion, source[c.source].Value());
                const dao::Variant got = written[c.target].Value();
                EXPECT_EQ(shown(got), shown(expected)) << c.target;
            }
        }
        EXPECT_TRUE(written.EOF());
    }
}

TEST_F(BackupTest, LongNoteIsCutTo150CharactersWithItsLineBreakMadeBlanks)
{
    addThreeSessions();
    backupCompletes();
    dao::Database office = openBackup("DATA0001.mdb");
    // Expected length is 60 + 2 + 88 = 150. Each of CR and LF becomes one blank, and the text is
    // cut at 150 characters.
    EXPECT_EQ(cell(office, "99213", "Notes").toString(), QString(60, 'a') + "  " + QString(88, 'b'));
}

TEST_F(BackupTest, AmountsOfEachFileUseThatSessionsOwnFactors)
{
    addThreeSessions();
    backupCompletes();
    struct Expected {
        const char* file;
        db::FeeFactors f;
    };
    // The factors of the two sessions, as feeAmounts takes them. The expected amounts are
    // recomputed from them instead of being written out.
    const Expected files[] = {{"DATA0001.mdb", {1.0, 1.0, 1.0, 1.0, 35.8228}},
                              {"DATA00031.mdb", {1.0, 1.094, 1.2, 0.7, 1.05 * 35.8228}}};
    for (const Expected& e : files) {
        SCOPED_TRACE(e.file);
        dao::Database d = openBackup(e.file);
        // n and f differ only in their third argument. They give the QN… and QF… columns
        // respectively, each formatted with two decimals.
        const db::FeeAmounts n = db::feeAmounts(e.f, 0.97, 1.0, 0.07, 1);
        const db::FeeAmounts f = db::feeAmounts(e.f, 0.97, 0.4, 0.07, 1);
        const QString pattern = QStringLiteral("#0.00");
        EXPECT_EQ(cell(d, "99213", "QNPART").toString(), jet::format(n.participating, pattern));
        EXPECT_EQ(cell(d, "99213", "QNNPART").toString(), jet::format(n.nonParticipating, pattern));
        EXPECT_EQ(cell(d, "99213", "QNLC").toString(), jet::format(n.limiting, pattern));
        EXPECT_EQ(cell(d, "99213", "QFPART").toString(), jet::format(f.participating, pattern));
        EXPECT_EQ(cell(d, "99213", "QFNPART").toString(), jet::format(f.nonParticipating, pattern));
        EXPECT_EQ(cell(d, "99213", "QFLC").toString(), jet::format(f.limiting, pattern));
    }
    // The two localities give different amounts.
    dao::Database a = openBackup("DATA0001.mdb");
    dao::Database b = openBackup("DATA00031.mdb");
    // Different factors must give different amounts, so a file that reused the other session's
    // factors would fail here.
    EXPECT_NE(cell(a, "99213", "QNPART").toString(), cell(b, "99213", "QNPART").toString());
    EXPECT_EQ(cell(b, "99213", "Freq2").toDouble(), 4);
}

TEST_F(BackupTest, OnlyDefaultGivesAnEmptyListAndNoProgressWindow)
{
    // Only the default session exists here, because no sessions are added.
    addCode({{"CODEMOD", "99213"}, {"calcflag", 1}});
    backupCompletes();
    std::map<QString, QByteArray> files = backupFolderFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "backupAllSess.mdb");
    dao::Database all = openBackup("backupAllSess.mdb");
    EXPECT_EQ(all.scalar("SELECT COUNT(*) FROM allsessions").toDouble(), 0);
    // One DoEvents call, the closing one, means the progress window was never shown for any
    // session.
    EXPECT_EQ(seam.doEventsCount(), 1);  // only the closing one: no session showed the progress window
    EXPECT_FALSE(forms().isLoaded<ExprtInd>());
}

TEST_F(BackupTest, TheMainDatabaseIsUnchanged)
{
    addThreeSessions();
    // Snapshots DATA0001 before the backup; the backup must only read the main database.
    const QStringList before = testsupport::tableRows(db(), "DATA0001");
    backupCompletes();
    EXPECT_EQ(testsupport::tableRows(db(), "DATA0001"), before);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SESSIONS").toDouble(), 4);
}

// ---- The previous set, and the files that are no part of it.

TEST_F(BackupTest, PreviousSetIsReplacedWhileTagListsAndTheUsersFilesStay)
{
    // The first backup makes the previous set. data0009.MDB, a copy under a lower-case name with a
    // capital extension, stands for a file of a session that has since been deleted.
    addThreeSessions();
    backupCompletes();
    // A session deleted since: its file belongs to the previous set.
    QFile::copy(backupFile("DATA0002.mdb"), backupFile("data0009.MDB"));
    for (const QString name : {"taglist.mdb", "my notes.txt"}) {
        QFile f(backupFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept " + name.toUtf8());
    }
    db().Execute("DELETE FROM SESSIONS WHERE SESTAB = 'DATA0002'");
    // After the second backup, data0009.MDB and DATA0002.mdb must be gone, while taglist.mdb and
    // the user's text file stay byte for byte.
    backupCompletes();

    std::map<QString, QByteArray> files = backupFolderFiles();
    QStringList names;
    for (const auto& [name, bytes] : files)
        names << name;
    EXPECT_EQ(names,
              QStringList({"DATA0001.mdb", "DATA00031.mdb", "backupAllSess.mdb", "my notes.txt", "taglist.mdb"}));
    EXPECT_EQ(files["taglist.mdb"], "kept taglist.mdb");
    EXPECT_EQ(files["my notes.txt"], "kept my notes.txt");
}

TEST_F(BackupTest, NoBackupFolderIsCreated)
{
    addThreeSessions();
    // Removes the whole backup folder; the backup must still write its files.
    ASSERT_TRUE(QDir(backupFile("")).removeRecursively());
    backupCompletes();
    EXPECT_TRUE(QFile::exists(backupFile("DATA0002.mdb")));
}

TEST_F(BackupTest, LeftoverOfAnInterruptedRunIsRemoved)
{
    addThreeSessions();
    // A half-written file left in the staging folder, as an interrupted run would leave it.
    QDir(folder.path()).mkpath("backup/.newset");
    QFile half(backupFile(".newset/DATA0001.mdb"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("half");
    half.close();
    backupCompletes();
    EXPECT_FALSE(QDir(backupFile(".newset")).exists());
    dao::Database office = openBackup("DATA0001.mdb");
    // Three rows show the office file was written afresh and did not reuse the half file.
    EXPECT_EQ(column(office, "SELECT COUNT(*) FROM Data0000Bkp"), QStringList({"3"}));
}

// ---- Failures keep the previous set.

class BackupFailureTest : public BackupTest {
protected:
    // Each failure test starts from one completed backup. Its four files are the set that must
    // survive.
    void SetUp() override
    {
        BackupTest::SetUp();
        addThreeSessions();
        backupCompletes();
        previous = backupFolderFiles();
        ASSERT_EQ(previous.size(), 4u);
    }
    // After a failure the window stays loaded, the progress window is closed, the folder is
    // byte-identical and no staging folder is left.
    void expectPreviousSetKept()
    {
        EXPECT_TRUE(forms().isLoaded<frmBackup>());
        EXPECT_FALSE(forms().isLoaded<ExprtInd>());
        EXPECT_TRUE(backupFolderFiles() == previous);
        EXPECT_FALSE(QDir(backupFile(".newset")).exists());
    }
    std::map<QString, QByteArray> previous;
};

TEST_F(BackupFailureTest, SecondCodeTableMissing)
{
    db().Execute("DROP TABLE DATA00031");
    // The error text must name the missing session table.
    EXPECT_THAT(backupFails("Error creating backup tables.").toStdString(), ::testing::HasSubstr("DATA00031"));
    expectPreviousSetKept();
}

TEST_F(BackupFailureTest, SessionTableWithoutRows)
{
    db().Execute("DELETE FROM DATA0002");
    // A session table with no rows fails with "No current record.".
    EXPECT_EQ(backupFails("Error creating backup tables."), "No current record.");
    expectPreviousSetKept();
}

TEST_F(BackupFailureTest, RowTheFileRefusesAndTheNextBackupRuns)
{
    // Keeps the template's bytes so it can be put back after the trigger test.
    const QByteArray shipped = [&] {
        QFile f(programFile("backup.mdb"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        dao::Database tpl = dao::OpenDatabase(programFile("backup.mdb"), QStringLiteral("Access"));
        // Every session file starts from this template, so the trigger makes the insert of code
        // 71010 fail. The template is closed before the backup copies it.
        tpl.Execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON DATA0000BKP WHEN NEW.Codemod = '71010' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        tpl.Close();
    }
    EXPECT_EQ(backupFails("Error creating backup tables."), "refused");
    expectPreviousSetKept();
    {
        QFile f(programFile("backup.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(shipped);
    }
    // A changed S5 proves that the backup after the restored template wrote a new set rather than
    // keeping the old one.
    db().Execute("UPDATE DATA0002 SET S5 = 4");
    backupCompletes();
    dao::Database clinic = openBackup("DATA0002.mdb");
    EXPECT_EQ(shown(cell(clinic, "71010", "S5")), "4");
}

TEST_F(BackupFailureTest, SessionTemplateMissing)
{
    ASSERT_TRUE(QFile::remove(programFile("backup.mdb")));
    // A missing session template fails in the "backup tables" stage.
    EXPECT_EQ(backupFails("Error creating backup tables."),
              "Could not find file '" + QDir::toNativeSeparators(programFile("backup.mdb")) + "'.");
    expectPreviousSetKept();
}

TEST_F(BackupFailureTest, AllSessionsTemplateMissing)
{
    ASSERT_TRUE(QFile::remove(programFile("backupAllSess.mdb")));
    // A missing all-sessions template fails in the earlier "backup directory" stage.
    EXPECT_EQ(backupFails("Error creating backup directory."),
              "Could not find file '" + QDir::toNativeSeparators(programFile("backupAllSess.mdb")) + "'.");
    expectPreviousSetKept();
}

// ---- A set stopped half-way through its move into the backup folder.

struct Killed {};

// Killed is thrown for a program that ends mid-move; a dao::Error for a move that fails. withOlder
// chooses whether a complete older set is in the folder beforehand.
struct MoveCase {
    const char* name;
    bool killed;     // the program ends there; otherwise the move fails there
    bool withOlder;  // a complete set is in the folder before
};

class BackupMoveTest : public BackupTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    // Builds two different four-file sets. The older one has DATA0002; the newer one has DATA0004
    // instead and a changed S2 in DATA0001.
    void SetUp() override
    {
        BackupTest::SetUp();
        addThreeSessions();
        backupCompletes();
        older = backupFolderFiles();
        db().Execute("DELETE FROM SESSIONS WHERE SESTAB = 'DATA0002'");
        addSession("Extra", "DATA0004");
        db().Execute("UPDATE DATA0001 SET S2 = 3");
        backupCompletes();
        newer = backupFolderFiles();
        ASSERT_EQ(older.size(), 4u);
        ASSERT_EQ(newer.size(), 4u);
        ASSERT_FALSE(older == newer);
    }
    void TearDown() override
    {
        // Clears the watcher even when an assertion ended the test early, so later tests move
        // files unhindered.
        backupset::setMoveWatcher({});
        BackupTest::TearDown();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The folder as a backup leaves it just before the move: the older set (or none) and the user's file in
    // the folder, the newer set whole in its own folder.
    void layOut(bool withOlder)
    {
        // Starts each layout from an empty folder, so files from the last iteration cannot linger.
        ASSERT_TRUE(QDir(backupFile("")).removeRecursively());
        ASSERT_TRUE(QDir(folder.path()).mkpath("backup/.newset"));
        write(backupFile("taglist.mdb"), "tags");
        if (withOlder)
            for (const auto& [name, bytes] : older)
                write(backupFile(name), bytes);
        for (const auto& [name, bytes] : newer)
            write(backupFile(".newset/" + name), bytes);
    }
    std::map<QString, QByteArray> setInFolder()
    {
        // The user's file must survive every stop. It is removed from the result so that
        // comparisons concern only the set.
        std::map<QString, QByteArray> files = backupFolderFiles();
        EXPECT_EQ(files["taglist.mdb"], "tags");
        files.erase("taglist.mdb");
        return files;
    }
    // Moves the newer set in, stopped after move `at`; false when the move ran through.
    bool moveStoppedAt(int at, bool killed)
    {
        // Counts watcher calls and throws on call number at. Killed is thrown for a killed run and
        // a dao::Error for a failed move.
        int moves = 0;
        backupset::setMoveWatcher([&](const QString&) {
            if (++moves != at)
                return;
            if (killed)
                throw Killed{};
            throw dao::Error(75, QStringLiteral("stopped"));
        });
        bool stopped = false;
        try {
            backupset::replaceSet(backupFile(""), backupFile(".newset"));
        } catch (const Killed&) {
            stopped = true;
        } catch (const dao::Error&) {
            stopped = true;
        }
        backupset::setMoveWatcher({});
        return stopped;
    }
    std::map<QString, QByteArray> older, newer;
};

TEST_P(BackupMoveTest, EveryStopLeavesAWholeSetThatTheNextRunKeeps)
{
    const MoveCase& c = GetParam();
    // Stops one step later on each round until the move runs through. With an older set there are
    // at least 4 + 4 moves: the four newer files in and the four older ones aside. Without one
    // there are at least 4.
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        layOut(c.withOlder);
        const bool stopped = moveStoppedAt(at, c.killed);
        if (!stopped) {
            EXPECT_TRUE(setInFolder() == newer);
            EXPECT_GT(at, c.withOlder ? 8 : 4);
            break;
        }
        if (!c.killed) {
            // A failed move puts the older set back, unless the newer one was already whole in its place.
            const std::map<QString, QByteArray> files = setInFolder();
            EXPECT_TRUE(files == (c.withOlder ? older : std::map<QString, QByteArray>()) || files == newer);
        }
        // The next backup fails (a session table is gone) and must keep a whole set: the older one, or the
        // newer one when there was none before or it had moved in whole (after a failed move into an empty
        // folder there is none: that backup was reported as failed).
        db().Execute("ALTER TABLE DATA0004 RENAME TO GONE");
        backupFails(QStringLiteral("Error creating backup tables."));
        db().Execute("ALTER TABLE GONE RENAME TO DATA0004");
        const std::map<QString, QByteArray> files = setInFolder();
        // An empty set is allowed only after a failed move into an empty folder.
        EXPECT_TRUE(files == newer || (c.withOlder && files == older) || (!c.killed && !c.withOlder && files.empty()));
        EXPECT_FALSE(QDir(backupFile(".newset")).exists());
        EXPECT_FALSE(QDir(backupFile(".previousset")).exists());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupMoveTest,
                         ::testing::Values(MoveCase{"KilledOverAnOlderSet", true, true},
                                           MoveCase{"KilledIntoAnEmptyFolder", true, false},
                                           MoveCase{"FailedOverAnOlderSet", false, true},
                                           MoveCase{"FailedIntoAnEmptyFolder", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupTest, RestoreMendsAHalfMovedSetBeforeItAsks)
{
    addThreeSessions();
    backupCompletes();
    const std::map<QString, QByteArray> whole = backupFolderFiles();
    ASSERT_TRUE(QDir(folder.path()).mkpath("backup/.newset"));
    for (const auto& [name, bytes] : whole)
        ASSERT_TRUE(QFile::copy(backupFile(name), backupFile(".newset/" + name)));
    int moves = 0;
    backupset::setMoveWatcher([&](const QString&) {
        if (++moves == 6)
            throw Killed{};
    });
    // Stopped at the sixth move, the folder lacks backupAllSess.mdb, as the next check confirms.
    EXPECT_THROW(backupset::replaceSet(backupFile(""), backupFile(".newset")), Killed);
    backupset::setMoveWatcher({});
    EXPECT_FALSE(QFile::exists(backupFile("backupAllSess.mdb")));
    // Answering No to the restore question means any mending must happen before the question is
    // asked.
    seam.expectMsgBox(restore::kQuestion, vbYesNo, vbNo, restore::kQuestionTitle);
    load<frmBackup>().Command2_Click();
    settle();
    EXPECT_TRUE(backupFolderFiles() == whole);
    EXPECT_FALSE(QDir(backupFile(".previousset")).exists());
}

// ---- While it runs.

TEST_F(BackupTest, SecondClickAndClosingDuringTheBackupDoNothing)
{
    addThreeSessions();
    frmBackup& w = load<frmBackup>();
    int attempts = 0;
    // The fixture helper clicks and closes while the backup runs, counting backup attempts in
    // attempts.
    clickEverythingWhileRunning(attempts);
    seam.expectMsgBox(QStringLiteral("Backup complete"), vbOKOnly);
    w.Command1->click();  // through the button's wiring
    settle();
    // One attempt and one message show that the second click and the close did nothing.
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(seam.messages(), QStringList({"Backup complete"}));
    EXPECT_EQ(backupFolderFiles().size(), 4u);
    EXPECT_FALSE(forms().isLoaded<frmBackup>());
}

TEST_F(BackupTest, CancelUnloadsTheWindow)
{
    frmBackup& w = load<frmBackup>();
    w.Show();
    // Command4 closes the window without a backup.
    w.Command4->click();
    EXPECT_FALSE(forms().isLoaded<frmBackup>());
}

TEST_F(BackupTest, ProgressBarOfFiveHundredCodesStopsShortThenFills)
{
    {
        // Inserting 500 codes in one transaction keeps the setup short.
        dao::Transaction t(db());
        for (int i = 0; i < 500; ++i)
            addCode({{"CODEMOD", QStringLiteral("%1").arg(10000 + i)},
                     {"WORKZ", 1.0},
                     {"NF98WORK", 1.0},
                     {"F98WORK", 1.0},
                     {"MRVU", 0.1},
                     {"calcflag", 1}});
        t.Commit();
    }
    addSession("Big", "DATA0001");
    std::vector<std::pair<double, double>> bar;
    QString caption;
    bool label2Hidden = false;
    // Runs on each DoEvents and records the progress window's caption, the hidden state of Label2
    // and every change to bar 1.
    seam.onDoEvents([&] {
        ExprtInd& p = forms().get<ExprtInd>();
        caption = p.Caption();
        label2Hidden = p.Label2->isHidden();
        EXPECT_TRUE(p.isVisible());
        QApplication::processEvents();
        testsupport::saveShot(&p, QStringLiteral("exprtind_during_backup"));
        QObject::connect(&p, &ExprtInd::prg1Changed, [&](double max, double value) { bar.emplace_back(max, value); });
    });
    backupCompletes();
    EXPECT_EQ(caption, "Backup");
    EXPECT_TRUE(label2Hidden);
    ASSERT_GE(bar.size(), 3u);
    // The bar starts at 0 of 2500, which is five steps per code for 500 codes.
    EXPECT_EQ(bar.front(), std::make_pair(2500.0, 0.0));
    const auto filled = std::find(bar.begin(), bar.end(), std::make_pair(2500.0, 2500.0));
    ASSERT_NE(filled, bar.end());
    ASSERT_NE(filled, bar.begin());
    // The value just before the bar fills is 500 of 2500. The bar then jumps straight to full.
    EXPECT_EQ(*(filled - 1), std::make_pair(2500.0, 500.0));
}

}  // namespace

namespace {

TEST_F(BackupTest, WindowTextsShowWhole)
{
    frmBackup& w = load<frmBackup>();
    w.Show();
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("frmBackup"));
    // No control text may be cut off when the window is shown at its own size.
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
    EXPECT_EQ(w.Caption(), "Backup / Restore");
}

}  // namespace

#include "userdata/BackupFixture.h"
#include "support/ReadableTexts.h"
#include "support/SampleDb.h"

#include "app/endprogram.h"
#include "export/ExprtInd.h"
#include "userdata/frmBackup.h"
#include "userdata/restore.h"

#include "db/schema.h"
#include "db/sessions.h"
#include "platform/controls/BusyCursor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <map>
#include <unistd.h>

namespace {

using restore::kComplete;
using restore::kQuestion;
using restore::kQuestionTitle;
using restore::kStageNoBackup;
using restore::kStageTables;

restore::Outcome told(QStringList replaced, QStringList skipped = {}, QStringList defaultLocality = {})
{
    restore::Outcome o;
    o.replaced = std::move(replaced);
    o.skipped = std::move(skipped);
    o.defaultLocality = std::move(defaultLocality);
    return o;
}

QString shown(const dao::Variant& v)
{
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// A backup set of two sessions, Main (DATA0001) and Office (DATA0003), and then a database that holds only
// "Default" and a first session of its own, Mine (DATA0001), whose "Default" row has changed since.
class RestoreTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        resetProgramEnded();
        addCode({{"CODEMOD", "99213"}, {"CPT", "99213"}, {"calcflag", 1}, {"USRDF", "A1"}});
        addCode({{"CODEMOD", "71010"}, {"CPT", "71010"}, {"calcflag", 1}});
        addCode({{"CODEMOD", "0001F"}, {"CPT", "0001F"}, {"calcflag", 1}});
        addCode({{"CODEMOD", "99214"}, {"CPT", "99214"}, {"calcflag", 1}});
        // A practice of one locality: every session has the "Default" row's.
        db().Execute("UPDATE SESSIONS SET GEOLOC = 'TEXAS - HOUSTON' WHERE Session = 'Default'");
        addSession("Main", "DATA0001");
        addSession("Office", "DATA0003",
                   {{"S2NAME", "Dr. O'Neil"},
                    {"F1NAME", "Visits"},
                    {"OPTName", "Note's"},
                    {"selectzip", "10001"},
                    {"CURCONVF", 50.0},
                    {"CURWORKGPCI", 1.019}});
        db().Execute("UPDATE DATA0001 SET S1 = 11 WHERE CODEMOD = '99213'");
        db().Execute("UPDATE DATA0003 SET Tag = '+', S1 = 5, USRDF = 'it''s' WHERE CODEMOD = '99213'");
        db().Execute("UPDATE DATA0003 SET S1 = 12.5 WHERE CODEMOD = '71010'");
        db().Execute("UPDATE DATA0003 SET S2 = 7, Freq5 = -2 WHERE CODEMOD = '0001F'");
        backupCompletes();

        db().Execute("DROP TABLE DATA0003");
        db().Execute("DROP TABLE DATA0001");
        db().Execute("DELETE FROM SESSIONS WHERE SESTAB <> 'DATA0000'");
        addSession("Mine", "DATA0001");
        // What changed in "Default" since the backup reaches the restored sessions.
        db().Execute("UPDATE DATA0000 SET S3 = 9, DESC = 'Now' WHERE CODEMOD = '99214'");
        db().Execute(
            "UPDATE SESSIONS SET CURCONVF = 40.5, CURWORKGPCI = 1.1, CURPRACGPCI = 1.2, CURMALPGPCI = 0.9, "
            "CURUSEADJ = 0, GEOLOC = 'TEXAS - HOUSTON', PLIMCOL = 44, COLWS = '100,200', "
            "COLVS = 'true,false', CV00 = 0, CV03 = -1, CV44 = -1 WHERE Session = 'Default'");
    }
    void TearDown() override
    {
        resetProgramEnded();
        platform::SetBusyCursor(0);
        BackupTest::TearDown();
    }

    QStringList sessions() { return db::sessionNames(db()); }
    QString parms(const QString& column) { return shown(db().scalar("SELECT " + column + " FROM PARMS_CL")); }
    QString sessionOf(const QString& table)
    {
        return shown(db().scalar("SELECT Session FROM SESSIONS WHERE SESTAB = ?", {table}));
    }
    QString cell(const QString& table, const QString& codemod, const QString& column)
    {
        return shown(db().scalar("SELECT \"" + column + "\" FROM \"" + table + "\" WHERE CODEMOD = ?", {codemod}));
    }
    QString sessionCell(const QString& table, const QString& column)
    {
        return shown(db().scalar("SELECT \"" + column + "\" FROM SESSIONS WHERE SESTAB = ?", {table}));
    }
    void execBackup(const QString& file, const QString& sql)
    {
        dao::Database d = openBackup(file);
        d.Execute(sql);
        d.Close();
    }

    // The set's first session Main takes the place of the database's own, Mine.
    static restore::Outcome mineReplaced() { return told({"Mine (now Main)"}); }
    void restoreCompletes(const restore::Outcome& expected = mineReplaced())
    {
        seam.expectMsgBox(kQuestion, vbYesNo, vbYes, kQuestionTitle);
        seam.expectMsgBox(restore::completeMessage(expected), vbOKOnly);
        load<frmBackup>().Command2_Click();
        settle();
        EXPECT_TRUE(programEnded());
        EXPECT_FALSE(forms().isLoaded<frmBackup>());
        EXPECT_FALSE(forms().isLoaded<ExprtInd>());
    }
    // Expects the question, then the failure's description (returned) and `stage`; every table as it was.
    QString restoreFails(const QString& stage)
    {
        const std::map<QString, QStringList> before = snapshot();
        seam.expectMsgBox(kQuestion, vbYesNo, vbYes, kQuestionTitle);
        const qsizetype shownBefore = seam.messages().size();
        seam.answerMsgBox(vbOK);
        seam.expectMsgBox(stage, vbOKOnly);
        QDir::setCurrent(QDir::tempPath());
        load<frmBackup>().Command2_Click();
        settle();
        EXPECT_TRUE(before == snapshot());
        EXPECT_FALSE(programEnded());
        EXPECT_TRUE(forms().isLoaded<frmBackup>());
        EXPECT_FALSE(forms().isLoaded<ExprtInd>());
        EXPECT_FALSE(forms().get<frmBackup>().backupRunning());
        EXPECT_EQ(platform::busyCount(), 0);
        EXPECT_EQ(QDir::current().canonicalPath(), QDir(folder.path()).canonicalPath());
        const QStringList texts = seam.messages().mid(shownBefore);
        EXPECT_EQ(texts.size(), 3);  // the question, the description, the stage
        return texts.size() == 3 ? texts[1] : QString();
    }
};

// ---- A complete restore.

TEST_F(RestoreTest, SessionsComeBackAsNewTablesAndTheFirstTakesTheOwnFirstSessionsPlace)
{
    restoreCompletes();
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
    EXPECT_EQ(sessionOf("DATA00011"), "Main");
    EXPECT_EQ(sessionOf("DATA00031"), "Office");
    EXPECT_EQ(sessionOf("DATA0001"), "<null>");
    // The own first session goes with its table; nothing else changes name.
    EXPECT_EQ(db().TableNames(), QStringList({"DATA0000", "DATA00011", "DATA00031", "PARMS_CL", "SESSIONS"}));
    const dao::TableDef restored = db().tableDef("DATA00031");
    ASSERT_EQ(restored.indexes.size(), 1u);
    EXPECT_EQ(restored.indexes[0].name, restore::kRestoredIndex);
    EXPECT_TRUE(restored.indexes[0].unique);
    EXPECT_EQ(restored.fields.size(), db().tableDef("DATA0000").fields.size());
}

struct CodeCase {
    const char* table;
    const char* codemod;
    const char* column;
    const char* expected;
};

class RestoreCodeTest : public RestoreTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(RestoreCodeTest, RestoredCodeHoldsTheValue)
{
    restoreCompletes();
    const CodeCase& c = GetParam();
    EXPECT_EQ(cell(c.table, c.codemod, c.column), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreCodeTest,
    ::testing::Values(CodeCase{"DATA00031", "99213", "Tag", "+"}, CodeCase{"DATA00031", "99213", "S1", "5"},
                      CodeCase{"DATA00031", "99213", "USRDF", "it's"}, CodeCase{"DATA00031", "71010", "Tag", "<null>"},
                      CodeCase{"DATA00031", "71010", "S1", "12.5"}, CodeCase{"DATA00031", "0001F", "S1", "<null>"},
                      CodeCase{"DATA00031", "0001F", "S2", "7"}, CodeCase{"DATA00031", "0001F", "Freq5", "-2"},
                      // Nothing backed up: the row as DATA0000 holds it now.
                      CodeCase{"DATA00031", "99214", "S3", "9"}, CodeCase{"DATA00031", "99214", "DESC", "Now"},
                      CodeCase{"DATA00031", "99214", "Tag", "<null>"}, CodeCase{"DATA00011", "99213", "S1", "11"},
                      CodeCase{"DATA00011", "99213", "USRDF", "A1"}, CodeCase{"DATA00011", "71010", "S1", "<null>"}),
    [](const auto& info) {
        return std::string(info.param.table) + "_" + info.param.codemod + "_" + info.param.column;
    });

TEST_F(RestoreTest, NewRowsTakeDefaultsSettingsWithTheBackedUpNames)
{
    restoreCompletes();
    const std::map<QString, QString> expected = {
        {"CURCONVF", "40.5"},     {"CURUSEADJ", "0"},     {"CURWORKGPCI", "1.1"},
        {"CURPRACGPCI", "1.2"},   {"CURMALPGPCI", "0.9"}, {"GEOLOC", "TEXAS - HOUSTON"},
        {"PLIMCOL", "44"},        {"COLWS", "100,200"},   {"COLVS", "true,false"},
        {"CV03", "-1"},           {"CV44", "-1"},         {"CV00", "0"},
        {"S2NAME", "Dr. O'Neil"}, {"S1NAME", "S1"},       {"F1NAME", "Visits"},
        {"OPTName", "Note's"},    {"selectzip", "10001"}, {"CURCONVA", "0"},
        {"rualind", "<null>"}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(sessionCell("DATA00031", column), value) << column.toStdString();
    EXPECT_EQ(sessionCell("DATA00011", "CURCONVF"), "40.5");
    EXPECT_EQ(sessionCell("DATA00011", "selectzip"), "");
}

// ---- The locality of a restored session.

struct LocalityCase {
    const char* name;
    const char* backedUp;  // Office's locality in the set
    const char* geoloc;    // Office's locality restored
    double work;           // its work GPCI
    bool named;            // named in the closing message as taking the "Default" row's
};

class RestoreLocalityTest : public RestoreTest, public ::testing::WithParamInterface<LocalityCase> {};

// A practice of two localities: a restored session keeps its own, with this year's GPCIs of it; one this year's
// data does not hold takes the "Default" row's and is named at the end.
TEST_P(RestoreLocalityTest, RestoredSessionKeepsItsOwnLocality)
{
    const LocalityCase& c = GetParam();
    db::createSchema(db(), {"LOCATION"}, false);
    db::insertRow(db(), "LOCATION",
                  {{"STATE", "NEW YORK"},
                   {"ST", "NY"},
                   {"DESC", "MANHATTAN"},
                   {"CARRIER", "13202"},
                   {"LOCCODE", "01"},
                   {"WORK", 1.122},
                   {"PRACT", 1.445},
                   {"MALP", 1.594}});
    testsupport::insertHoustonLocation(db());
    execBackup(
        "backupAllSess.mdb",
        QString("UPDATE allsessions SET GEOLOC = '%1', CURWORKGPCI = 1.5 WHERE Session = 'Office'").arg(c.backedUp));

    seam.expectMsgBox(kQuestion, vbYesNo, vbYes, kQuestionTitle);
    restore::Outcome expected = mineReplaced();
    if (c.named)
        expected.defaultLocality = {"Office"};
    seam.expectMsgBox(restore::completeMessage(expected), vbOKOnly);
    load<frmBackup>().Command2_Click();
    settle();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(sessionCell("DATA00031", "GEOLOC"), c.geoloc);
    EXPECT_EQ(sessionCell("DATA00031", "CURWORKGPCI").toDouble(), c.work);
    if (c.work == 1.122) {
        EXPECT_EQ(sessionCell("DATA00031", "CURPRACGPCI"), "1.445");
        EXPECT_EQ(sessionCell("DATA00031", "CURMALPGPCI"), "1.594");
    }
    // Main had the "Default" row's locality, and has it now with the row's GPCIs.
    EXPECT_EQ(sessionCell("DATA00011", "GEOLOC"), "TEXAS - HOUSTON");
    EXPECT_EQ(sessionCell("DATA00011", "CURWORKGPCI"), "1.1");
    // This year's conversion factor, whatever the set held.
    EXPECT_EQ(sessionCell("DATA00031", "CURCONVF"), "40.5");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreLocalityTest,
    ::testing::Values(
        LocalityCase{"FoundInThisYearsData", "NEW YORK - MANHATTAN", "NEW YORK - MANHATTAN", 1.122, false},
        LocalityCase{"FoundWithoutRegardToCase", "New York - Manhattan", "New York - Manhattan", 1.122, false},
        LocalityCase{"NotInThisYearsData", "OREGON - PORTLAND", "TEXAS - HOUSTON", 1.1, true},
        LocalityCase{"NoLocalityText", "", "TEXAS - HOUSTON", 1.1, true},
        // The "Default" row's own locality keeps the row's GPCIs, as in a practice of one locality.
        LocalityCase{"TheDefaultRowsLocality", "TEXAS - HOUSTON", "TEXAS - HOUSTON", 1.1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A set without the sessions' localities (an older one) restores as a practice of one locality, naming nobody.
TEST_F(RestoreTest, SetWithoutLocalitiesTakesTheDefaultRowsSilently)
{
    {
        dao::Database set = openBackup("backupAllSess.mdb");
        set.Execute("CREATE TABLE allsessions2 AS SELECT Session, SESTAB FROM allsessions");
        set.Execute("DROP TABLE allsessions");
        set.Execute("ALTER TABLE allsessions2 RENAME TO allsessions");
        set.Close();
    }
    restoreCompletes();
    EXPECT_EQ(sessionCell("DATA00031", "GEOLOC"), "TEXAS - HOUSTON");
    EXPECT_EQ(sessionCell("DATA00031", "CURWORKGPCI"), "1.1");
}

TEST_F(RestoreTest, ParameterRowIsUntouched)
{
    const QStringList before = testsupport::tableRows(db(), "PARMS_CL", "rowid");
    restoreCompletes();
    EXPECT_EQ(testsupport::tableRows(db(), "PARMS_CL", "rowid"), before);
}

TEST_F(RestoreTest, EmptyListDeletesNothingAndEndsTheProgram)
{
    execBackup("backupAllSess.mdb", "DELETE FROM allsessions");
    const std::map<QString, QStringList> before = snapshot();
    restoreCompletes({});
    EXPECT_TRUE(before == snapshot());
    EXPECT_EQ(sessions(), QStringList({"Default", "Mine"}));
}

TEST_F(RestoreTest, ModelTableRowIsSkippedOnlyInItsOwnLetterCase)
{
    execBackup("backupAllSess.mdb", "DELETE FROM allsessions");
    execBackup("backupAllSess.mdb", "INSERT INTO allsessions (Session, SESTAB) VALUES ('Skipped', 'DATA0000')");
    execBackup("backupAllSess.mdb",
               "INSERT INTO allsessions (Session, SESTAB, GEOLOC) VALUES ('Lower', 'Data0000', 'TEXAS - HOUSTON')");
    ASSERT_TRUE(QFile::copy(backupFile("DATA0003.mdb"), backupFile("Data0000.mdb")));
    restoreCompletes({});
    EXPECT_EQ(sessions(), QStringList({"Default", "Mine", "Lower"}));
    EXPECT_EQ(sessionOf("Data00001"), "Lower");
    EXPECT_EQ(cell("Data00001", "0001F", "S2"), "7");
}

TEST_F(RestoreTest, SetOfARestoredDatabaseGivesItsFirstSessionAnotherOne)
{
    ASSERT_TRUE(QFile::rename(backupFile("DATA0001.mdb"), backupFile("DATA00011.mdb")));
    execBackup("backupAllSess.mdb", "UPDATE allsessions SET SESTAB = 'DATA00011' WHERE SESTAB = 'DATA0001'");
    restoreCompletes();
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
    EXPECT_EQ(sessionOf("DATA000111"), "Main");
    EXPECT_EQ(cell("DATA000111", "99213", "S1"), "11");
}

TEST_F(RestoreTest, WithoutABackedUpFirstSessionTheOwnOneStays)
{
    execBackup("backupAllSess.mdb", "DELETE FROM allsessions WHERE SESTAB = 'DATA0001'");
    restoreCompletes({});
    EXPECT_EQ(sessions(), QStringList({"Default", "Mine", "Office"}));
    EXPECT_EQ(sessionOf("DATA0001"), "Mine");
}

TEST_F(RestoreTest, CodesDefaultLacksComeBackWithTheirUserColumns)
{
    // Rows a fee manager added to the session: backed up, and DATA0000 has no such code.
    execBackup("DATA0003.mdb",
               "INSERT INTO Data0000Bkp (Tag, Codemod, CPT, Mod, [Desc], NFTPERVU, WORKZ, S3, USRDF, "
               "Notes) VALUES ('+', '82040', '82040', NULL, 'Albumin', '.50', 0.25, 6.89, 'lab', 'n')");
    execBackup("DATA0003.mdb", "INSERT INTO Data0000Bkp (Codemod, CPT, S3) VALUES ('82042', '82042', 11.5)");
    restoreCompletes();
    const std::map<QString, QString> expected = {{"Tag", "+"},        {"CPT", "82040"},  {"DESC", "Albumin"},
                                                 {"NFTPERVU", "0.5"}, {"WORKZ", "0.25"}, {"S3", "6.89"},
                                                 {"USRDF", "lab"},    {"NOTES", "n"},    {"S1", "<null>"}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(cell("DATA00031", "82040", column), value) << column.toStdString();
    EXPECT_EQ(cell("DATA00031", "82042", "S3"), "11.5");
    EXPECT_EQ(cell("DATA00031", "82042", "Tag"), "<null>");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DATA00031").toLongLong(), 6);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DATA00011").toLongLong(), 4);
}

TEST_F(RestoreTest, CodeBackedUpTwiceTakesEachColumnsLastValue)
{
    execBackup("DATA0003.mdb", "INSERT INTO Data0000Bkp (Codemod, S1, S4) VALUES ('71010', NULL, 3)");
    execBackup("DATA0003.mdb", "INSERT INTO Data0000Bkp (Codemod, S4) VALUES ('71010', 8)");
    execBackup("DATA0003.mdb", "INSERT INTO Data0000Bkp (Codemod) VALUES ('71010')");
    // The same code in other letters case, and a row without a code, which is no code of its own.
    execBackup("DATA0003.mdb", "INSERT INTO Data0000Bkp (Codemod, S2, USRDF) VALUES ('0001f', 4, 'low')");
    execBackup("DATA0003.mdb", "INSERT INTO Data0000Bkp (Codemod, S1, S2) VALUES (NULL, 99, 99)");
    execBackup("DATA0003.mdb", "INSERT INTO Data0000Bkp (Codemod, S2) VALUES ('0001F', NULL)");
    restoreCompletes();
    EXPECT_EQ(cell("DATA00031", "71010", "S1"), "12.5");
    EXPECT_EQ(cell("DATA00031", "71010", "S4"), "8");
    EXPECT_EQ(cell("DATA00031", "0001F", "S2"), "4");
    EXPECT_EQ(cell("DATA00031", "0001F", "USRDF"), "low");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DATA00031").toLongLong(), 4);
}

struct RefusedCase {
    const char* name;
    const char* update;
    const char* description;
};

class RestoreRefusedTest : public RestoreTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RestoreRefusedTest, ValueTheColumnRefusesUndoesTheWholeRestore)
{
    dao::Database file = openBackup("DATA0003.mdb");
    QStringList triggers;
    dao::Recordset rs = file.OpenRecordset("SELECT name FROM sqlite_master WHERE type = 'trigger'");
    for (; !rs.EOF(); rs.MoveNext())
        triggers << rs[0].Value().toString();
    rs.Close();
    for (const QString& t : triggers)
        file.Execute("DROP TRIGGER \"" + t + "\"");
    file.Execute(QString::fromLatin1(GetParam().update));
    file.Close();
    EXPECT_EQ(restoreFails(kStageTables), QString::fromLatin1(GetParam().description));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRefusedTest,
    ::testing::Values(RefusedCase{"TextInASchedule", "UPDATE Data0000Bkp SET S1 = 'abc' WHERE Codemod = '71010'",
                                  dao::kConversionText},
                      RefusedCase{"LongUserField",
                                  "UPDATE Data0000Bkp SET USRDF = printf('%.300c', 'x') WHERE Codemod = '0001F'",
                                  dao::kFieldTooSmallText},
                      RefusedCase{"ScheduleBeyondEveryNumber",
                                  "UPDATE Data0000Bkp SET S3 = 1e308 * 10 WHERE Codemod = '99214'", dao::kOverflowText},
                      RefusedCase{"TextInAnAddedCode", "INSERT INTO Data0000Bkp (Codemod, S2) VALUES ('80000', 'abc')",
                                  dao::kConversionText}),
    [](const auto& info) { return std::string(info.param.name); });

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
        seam.expectMsgBox(restore::completeMessage(told(replaced)), vbOKOnly);
        load<frmBackup>().Command2_Click();
        settle();
        EXPECT_TRUE(programEnded());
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
    EXPECT_EQ(db::sessionNames(db()), QStringList({"Default"}) + names(1, 20));
    for (int n = 1; n <= 20; ++n) {
        const QString restored = table(n) + "1";
        EXPECT_EQ(db().scalar("SELECT Session FROM SESSIONS WHERE SESTAB = ?", {restored}).toString(),
                  QStringLiteral("Session %1").arg(n));
        EXPECT_EQ(db().scalar("SELECT S1 FROM \"" + restored + "\" WHERE CODEMOD = '71010'").toLongLong(), n);
    }
}

// The database the set came from, some sessions deleted since and the others changed: every session holds what was
// backed up, the ones still there in their places.
TEST_F(RestoreTwentyTest, DatabaseItCameFromGetsBackWhatWasBackedUp)
{
    dropFrom(12);
    for (int n = 1; n <= 11; ++n)
        db().Execute("UPDATE " + table(n) + " SET S1 = 99");
    restoreEnds(names(1, 11));
    EXPECT_EQ(db::sessionNames(db()), QStringList({"Default"}) + names(1, 20));
    for (int n = 1; n <= 20; ++n) {
        const QString restored = table(n) + "1";
        EXPECT_EQ(db().scalar("SELECT Session FROM SESSIONS WHERE SESTAB = ?", {restored}).toString(),
                  QStringLiteral("Session %1").arg(n));
        EXPECT_EQ(db().scalar("SELECT S1 FROM \"" + restored + "\" WHERE CODEMOD = '71010'").toLongLong(), n);
        EXPECT_FALSE(db().hasTable(table(n))) << qPrintable(table(n));
    }
}

// Every name in the database: each session is replaced in its stored place, and the current one stays current.
TEST_F(RestoreTwentyTest, DatabaseWithEveryNameGetsEverySessionBack)
{
    db().Execute("UPDATE PARMS_CL SET CURSES = 'Session 7'");
    for (int n = 1; n <= 20; ++n)
        db().Execute("UPDATE " + table(n) + " SET S1 = 0, Tag = '+'");
    restoreEnds(names(1, 20));
    EXPECT_EQ(db::sessionNames(db()), QStringList({"Default"}) + names(1, 20));
    EXPECT_EQ(db().scalar("SELECT CURSES FROM PARMS_CL").toString(), "Session 7");
    for (int n = 1; n <= 20; ++n) {
        const QString restored = table(n) + "1";
        EXPECT_EQ(db().scalar("SELECT S1 FROM \"" + restored + "\" WHERE CODEMOD = '71010'").toLongLong(), n);
        EXPECT_EQ(db().scalar("SELECT count(*) FROM \"" + restored + "\" WHERE Tag IS NOT NULL").toLongLong(), 0);
    }
}

// ---- Nothing to do, or No.

struct NothingCase {
    const char* name;
    bool removeFolder;
    bool emptyFolder;
};

class RestoreNothingTest : public RestoreTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(RestoreNothingTest, NothingChangesAndTheWindowStaysOpen)
{
    const NothingCase& c = GetParam();
    if (c.removeFolder) {
        ASSERT_TRUE(QDir(backupFile("")).removeRecursively());
    }
    if (c.emptyFolder) {
        QDir dir(backupFile(""));
        for (const QString& f : dir.entryList(QDir::Files))
            ASSERT_TRUE(dir.remove(f));
        dir.mkdir(".newset");  // a folder is no backup information
    }
    const std::map<QString, QStringList> before = snapshot();
    if (c.removeFolder || c.emptyFolder)
        seam.expectMsgBox(kStageNoBackup, vbOKOnly);
    else
        seam.expectMsgBox(kQuestion, vbYesNo, vbNo, kQuestionTitle);
    load<frmBackup>().Show();
    load<frmBackup>().Command2_Click();
    settle();
    EXPECT_TRUE(before == snapshot());
    EXPECT_EQ(seam.messages().size(), 2);  // "Backup complete" of the fixture and this one
    EXPECT_TRUE(forms().isLoaded<frmBackup>());
    EXPECT_FALSE(forms().isLoaded<ExprtInd>());
    EXPECT_FALSE(programEnded());
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreNothingTest,
                         ::testing::Values(NothingCase{"NoBackupFolder", true, false},
                                           NothingCase{"EmptyBackupFolder", false, true},
                                           NothingCase{"AnsweredNo", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Failures leave every table as it was.

// What the clerk changed after the backup is gone again, and the second restore of the set gives the first's result
// table for table, row for row.
TEST_F(RestoreTest, SecondRestoreOfTheSameSetGivesTheSameResult)
{
    restoreCompletes();
    resetProgramEnded();
    const std::map<QString, QStringList> restored = snapshot();
    db().Execute("UPDATE DATA00011 SET S1 = 1, Tag = '+'");
    db().Execute("UPDATE DATA00031 SET S1 = 2, USRDF = 'later'");
    db().Execute("UPDATE SESSIONS SET S1NAME = 'Changed' WHERE SESTAB = 'DATA00031'");
    restoreCompletes(told({"Main", "Office"}));
    EXPECT_TRUE(restored == snapshot());
    EXPECT_EQ(cell("DATA00031", "99213", "S1"), "5");
}

// ---- A second set restored after a first: its tables take names no table has.

struct SecondSetCase {
    const char* name;
    std::vector<const char*> setChanges;  // statements on the set's session list
    std::vector<const char*> dbChanges;   // statements on the database after the first restore
    // table -> session and S1 of 99213, in stored order
    std::vector<std::tuple<const char*, const char*, const char*>> sessions;
    QStringList replaced;
};

class RestoreSecondSetTest : public RestoreTest, public ::testing::WithParamInterface<SecondSetCase> {};

// Another practice's set restored after a first: a session of a name the database has is replaced, every other
// comes in beside the sessions there, whose tables stay as they are.
TEST_P(RestoreSecondSetTest, SecondSetComesBackBesideTheFirst)
{
    const SecondSetCase& c = GetParam();
    restoreCompletes();
    resetProgramEnded();
    for (const char* sql : c.dbChanges)
        db().Execute(QString::fromLatin1(sql));
    // Another practice's set: the same table names, its own values.
    for (const char* sql : c.setChanges)
        execBackup("backupAllSess.mdb", QString::fromLatin1(sql));
    execBackup("DATA0001.mdb", "UPDATE Data0000Bkp SET S1 = 21 WHERE Codemod = '99213'");
    execBackup("DATA0003.mdb", "UPDATE Data0000Bkp SET S1 = 23 WHERE Codemod = '99213'");
    std::map<QString, QStringList> kept;
    for (const QString table : {"DATA00011", "DATA00031"})
        kept[table] = testsupport::tableRows(db(), table, "rowid");

    restoreCompletes(told(c.replaced));

    QStringList expected = {"DATA0000|Default"}, tables = {"DATA0000", "PARMS_CL", "SESSIONS"};
    for (const auto& [table, session, s1] : c.sessions) {
        expected << QString::fromLatin1(table) + "|" + QString::fromLatin1(session);
        tables << QString::fromLatin1(table);
        EXPECT_EQ(cell(table, "99213", "S1"), s1) << table;
        // A table of a session the second set does not hold is untouched.
        if (kept.count(table) && !c.replaced.contains(sessionOf(table))) {
            EXPECT_EQ(testsupport::tableRows(db(), table, "rowid"), kept[table]) << table;
        }
    }
    tables.sort(Qt::CaseInsensitive);
    EXPECT_EQ(testsupport::rowTexts(db(), "SELECT SESTAB, Session FROM SESSIONS ORDER BY rowid"), expected);
    EXPECT_EQ(db().TableNames(), tables);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreSecondSetTest,
    ::testing::Values(
        SecondSetCase{"AnotherPracticesFirstSession",
                      {"UPDATE allsessions SET Session = 'Home' WHERE SESTAB = 'DATA0001'"},
                      {},
                      {{"DATA00011", "Main", "11"}, {"DATA00031", "Office", "23"}, {"DATA000111", "Home", "21"}},
                      {"Office"}},
        SecondSetCase{"AnotherPracticesEverySession",
                      {"UPDATE allsessions SET Session = 'Home' WHERE SESTAB = 'DATA0001'",
                       "UPDATE allsessions SET Session = 'Annex' WHERE SESTAB = 'DATA0003'"},
                      {},
                      {{"DATA00011", "Main", "11"},
                       {"DATA00031", "Office", "5"},
                       {"DATA000111", "Home", "21"},
                       {"DATA000311", "Annex", "23"}},
                      {}},
        SecondSetCase{"SessionsRenamedSinceTheFirstRestore",
                      {},
                      {"UPDATE SESSIONS SET Session = 'Elsewhere' WHERE SESTAB = 'DATA00031'",
                       "UPDATE SESSIONS SET Session = 'Home' WHERE SESTAB = 'DATA00011'"},
                      {{"DATA00011", "Home", "11"},
                       {"DATA00031", "Elsewhere", "5"},
                       {"DATA000111", "Main", "21"},
                       {"DATA000311", "Office", "23"}},
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A backed-up session takes the place of the database's session of its name.

struct ReplaceCase {
    const char* name;
    std::vector<const char*> dbChanges;  // statements on the database before the restore
    const char* curses;                  // the current session before the restore
    QStringList replaced;
    QStringList sessions;  // in stored order, "Default" left out
    const char* cursesAfter;
};

class RestoreReplaceTest : public RestoreTest, public ::testing::WithParamInterface<ReplaceCase> {
protected:
    // Another session of the database, holding values of its own.
    void addOwnSession(const QString& name, const QString& table)
    {
        addSession(name, table);
        db().Execute("UPDATE " + table + " SET S1 = 77, Tag = '+'");
    }
};

TEST_P(RestoreReplaceTest, EveryBackedUpSessionHoldsWhatWasBackedUp)
{
    const ReplaceCase& c = GetParam();
    for (const char* sql : c.dbChanges) {
        const QString text = QString::fromLatin1(sql);
        if (text.startsWith("add "))
            addOwnSession(text.section(' ', 1, 1), text.section(' ', 2, 2));
        else
            db().Execute(text);
    }
    db().Execute("UPDATE PARMS_CL SET CURSES = ?", {QString::fromLatin1(c.curses)});
    restoreCompletes(told(c.replaced));
    EXPECT_EQ(sessions(), QStringList{"Default"} + c.sessions);
    EXPECT_EQ(sessionOf("DATA00011"), "Main");
    EXPECT_EQ(sessionOf("DATA00031"), "Office");
    // The replaced sessions' tables are gone with their rows.
    QStringList tables = {"DATA0000", "DATA00011", "DATA00031", "PARMS_CL", "SESSIONS"};
    if (c.sessions.contains("Keep"))
        tables.insert(3, "DATA0004");
    EXPECT_EQ(db().TableNames(), tables);
    for (const QString table : {"DATA00011", "DATA00031"})
        EXPECT_EQ(cell(table, "71010", "Tag"), "<null>") << qPrintable(table);
    EXPECT_EQ(cell("DATA00011", "99213", "S1"), "11");
    EXPECT_EQ(cell("DATA00031", "99213", "S1"), "5");
    if (db().hasTable("DATA0004")) {
        EXPECT_EQ(cell("DATA0004", "99213", "S1"), "77");
    }
    EXPECT_EQ(parms("CURSES"), QString::fromLatin1(c.cursesAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreReplaceTest,
    ::testing::Values(
        // The database the set came from: its first session by the very name the set gives it.
        ReplaceCase{"FirstSessionOfTheSameName",
                    {"UPDATE SESSIONS SET Session = 'Main' WHERE SESTAB = 'DATA0001'", "add Office DATA0003"},
                    "Main",
                    {"Main", "Office"},
                    {"Main", "Office"},
                    "Main"},
        ReplaceCase{"FirstSessionOfAnotherName", {}, "Mine", {"Mine (now Main)"}, {"Main", "Office"}, "Main"},
        ReplaceCase{"SessionTheSetDoesNotHoldStays",
                    {"add Keep DATA0004"},
                    "Keep",
                    {"Mine (now Main)"},
                    {"Main", "Keep", "Office"},
                    "Keep"},
        // Another table, another letter case: the name is what the set and the clerk go by.
        ReplaceCase{"NameHeldByAnotherSession",
                    {"add office DATA0002", "add Keep DATA0004"},
                    "office",
                    {"Mine (now Main)", "office"},
                    {"Main", "Office", "Keep"},
                    "Office"},
        // Renamed since the backup, each to the other's name: both come back as backed up.
        ReplaceCase{"NamesSwapped",
                    {"UPDATE SESSIONS SET Session = 'Office' WHERE SESTAB = 'DATA0001'", "add Main DATA0002"},
                    "Office",
                    {"Office (now Main)", "Main"},
                    {"Main", "Office"},
                    "Main"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RestoreTest, ReplacedFirstSessionComesBackWhenTheRestoreFails)
{
    db().Execute(
        "CREATE TRIGGER refuse BEFORE DELETE ON SESSIONS WHEN OLD.SESTAB = 'DATA0001' "
        "BEGIN SELECT RAISE(ABORT, 'Mine refused'); END");
    // Its table is dropped first, then its row refused: the table must come back.
    EXPECT_EQ(restoreFails(kStageTables), "Mine refused");
    EXPECT_TRUE(db().hasTable("DATA0001"));
}

// A name the restore cannot give ("Default" holds it, or the set gives it twice) is passed over whole and named.
TEST_F(RestoreTest, NameItCannotGiveIsPassedOverWhole)
{
    execBackup("backupAllSess.mdb", "INSERT INTO allsessions (Session, SESTAB) VALUES ('default', 'DATA0005')");
    execBackup("backupAllSess.mdb", "INSERT INTO allsessions (Session, SESTAB) VALUES ('OFFICE', 'DATA0006')");
    for (const QString file : {"DATA0005.mdb", "DATA0006.mdb"})
        ASSERT_TRUE(QFile::copy(backupFile("DATA0003.mdb"), backupFile(file)));
    const QStringList model = testsupport::tableRows(db(), "DATA0000", "rowid");
    restoreCompletes(told({"Mine (now Main)"}, {"default", "OFFICE"}));
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
    EXPECT_EQ(sessionOf("DATA0000"), "Default");
    EXPECT_EQ(testsupport::tableRows(db(), "DATA0000", "rowid"), model);
    EXPECT_FALSE(db().hasTable("DATA00051"));
    EXPECT_FALSE(db().hasTable("DATA00061"));
}

TEST_F(RestoreTest, MissingSessionFileFails)
{
    ASSERT_TRUE(QFile::remove(backupFile("DATA0003.mdb")));
    EXPECT_EQ(restoreFails(kStageNoBackup),
              "Could not find file '" + QDir::toNativeSeparators(backupFile("DATA0003.mdb")) + "'.");
}

// ---- A file of the set that is the running database, reached through a link.

struct LinkCase {
    const char* name;
    const char* file;    // of the set
    const char* target;  // in the program folder
    bool hard;
    bool working;  // a working file of the database rather than the database
};

class RestoreLinkTest : public RestoreTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(RestoreLinkTest, SetFileThatIsTheRunningDatabaseIsRefusedSayingWhatToDo)
{
    const LinkCase& c = GetParam();
    const QString file = backupFile(c.file);
    const QString target = programFile(c.target);
    ASSERT_TRUE(QFile::remove(file));
    if (c.hard)
        ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()), 0);
    else
        ASSERT_TRUE(QFile::link(target, file));
    const QString& text = c.working ? restore::kSetFileIsWorkingFile : restore::kSetFileIsDatabase;
    EXPECT_EQ(restoreFails(kStageNoBackup), text.arg(QDir::toNativeSeparators(file)));
    // The database keeps its locks and takes writes as before.
    db().Execute("UPDATE PARMS_CL SET EXPMSG = 2");
    EXPECT_EQ(db().scalar("SELECT EXPMSG FROM PARMS_CL").toLongLong(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreLinkTest,
    ::testing::Values(LinkCase{"ListIsALinkToTheDatabase", "backupAllSess.mdb", "kelva.mdb", false, false},
                      LinkCase{"SessionFileIsAHardLinkToTheDatabase", "DATA0003.mdb", "kelva.mdb", true, false},
                      LinkCase{"SessionFileIsALinkToItsJournal", "DATA0001.mdb", "kelva.mdb-journal", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RestoreTest, MissingSessionListFailsBeforeAnySession)
{
    ASSERT_TRUE(QFile::remove(backupFile("backupAllSess.mdb")));
    EXPECT_FALSE(restoreFails(kStageNoBackup).isEmpty());
}

TEST_F(RestoreTest, TriggerFailingAtTheSecondSessionUndoesTheFirst)
{
    db().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON SESSIONS WHEN NEW.SESTAB = 'DATA00031' "
        "BEGIN SELECT RAISE(ABORT, 'Office refused'); END");
    EXPECT_EQ(restoreFails(kStageTables), "Office refused");
}

// ---- While it runs.

TEST_F(RestoreTest, BarRunsToTheCodeCountPlusTwoThousandAndFillsWhenASessionEnds)
{
    std::vector<std::pair<double, double>> bar;
    QString caption, label;
    bool label2Hidden = false;
    seam.onDoEvents([&] {
        ExprtInd& p = forms().get<ExprtInd>();
        caption = p.Caption();
        label = p.Label1->text();
        label2Hidden = p.Label2->isHidden();
        QApplication::processEvents();
        testsupport::saveShot(&p, QStringLiteral("exprtind_during_restore"));
        EXPECT_EQ(testsupport::cutTexts(&p), QStringList());
        QObject::connect(&p, &ExprtInd::prg1Changed, [&](double max, double value) { bar.emplace_back(max, value); });
    });
    restoreCompletes();
    EXPECT_EQ(caption, "Restoring");
    EXPECT_EQ(label, "Performing Restore");
    EXPECT_TRUE(label2Hidden);
    // Session Main: its four codes, then full; session Office starts again from 0.
    ASSERT_GE(bar.size(), 4u);
    EXPECT_EQ(bar[0], std::make_pair(2004.0, 0.0));
    EXPECT_EQ(bar[1], std::make_pair(2004.0, 4.0));
    EXPECT_EQ(bar[2], std::make_pair(2004.0, 2004.0));
    EXPECT_EQ(bar[3], std::make_pair(2004.0, 0.0));
}

TEST_F(RestoreTest, ClicksDuringTheRestoreStartNothing)
{
    int attempts = 0;
    clickEverythingWhileRunning(attempts);
    restoreCompletes();
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(seam.messages(), QStringList({"Backup complete", kQuestion, restore::completeMessage(mineReplaced())}));
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
}

}  // namespace

// ---- As a user sees it: the program's own message boxes, each looked at and answered.

#include "platform/seam/QtSeam.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

namespace {

// Answers each message box that comes up with the button of that text, after saving its picture.
class MessageBoxAnswers : public QObject {
public:
    explicit MessageBoxAnswers(QStringList answers) : answers_(std::move(answers))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
        timer_.start(50);
    }
    QStringList seen;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || answers_.isEmpty())
            return;
        seen << box->windowTitle() + " | " + box->text();
        testsupport::saveShot(box, QStringLiteral("restore_message_%1").arg(seen.size()));
        const QString wanted = answers_.takeFirst();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == wanted) {
                b->click();
                return;
            }
    }
    QStringList answers_;
    QTimer timer_;
};

TEST_F(RestoreTest, AsTheUserSeesItTheQuestionTheProgressAndTheClosingMessage)
{
    // An earlier case's end of the program leaves Qt's quit pending, which would close every message box
    // at once: one turn of the application's own loop clears it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    platform::QtSeam qt;
    platform::Seam* scripted = platform::setSeam(&qt);
    frmBackup& w = load<frmBackup>();
    w.Show();
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("restore_frmBackup"));
    MessageBoxAnswers answers({"Yes", "OK"});
    w.Command2->click();
    platform::setSeam(scripted);
    settle();
    ASSERT_EQ(answers.seen.size(), 2);
    EXPECT_EQ(answers.seen[0], "Restoring | " + kQuestion);
    EXPECT_TRUE(answers.seen[1].endsWith("| " + restore::completeMessage(mineReplaced())));
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
}

}  // namespace

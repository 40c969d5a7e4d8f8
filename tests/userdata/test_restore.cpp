/*
 * Tests of a complete restore from a backup set, through the RestoreTest fixture. A test may first
 * change the set's files with execBackup or openBackup. It then runs the restore with
 * restoreCompletes, or in the locality tests by queueing the expected message boxes on the seam
 * and clicking the backup window's Command2. Finally it reads back sessions, table names, cells
 * and SESSIONS settings. As the tests show, the program starts with its own session Mine on
 * DATA0001, and the set holds Main on DATA0001 and Office on DATA0003. Each backed-up table
 * returns under its set name with a 1 appended, so DATA0003 becomes DATA00031.
 */
#include "userdata/RestoreFixture.h"
#include "support/ReadableTexts.h"
#include "support/SampleDb.h"

#include "db/schema.h"

#include <QFile>

namespace {

using restore::kQuestion;
using restore::kQuestionTitle;
using namespace restoretest;

// ---- A complete restore.

TEST_F(RestoreTest, SessionsComeBackAsNewTablesAndTheFirstTakesTheOwnFirstSessionsPlace)
{
    // The plain restore of the fixture's set, with Main replacing the program's own Mine.
    restoreCompletes();
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
    EXPECT_EQ(sessionOf("DATA00011"), "Main");
    EXPECT_EQ(sessionOf("DATA00031"), "Office");
    // No SESSIONS row names DATA0001 any more once Mine was replaced, so sessionOf reports
    // "<null>".
    EXPECT_EQ(sessionOf("DATA0001"), "<null>");
    // The own first session goes with its table; nothing else changes name.
    EXPECT_EQ(db().TableNames(), QStringList({"DATA0000", "DATA00011", "DATA00031", "PARMS_CL", "SESSIONS"}));
    // Each restored table gets exactly one index, unique and named kRestoredIndex, and as many
    // fields as the model table DATA0000.
    const dao::TableDef restored = db().tableDef("DATA00031");
    ASSERT_EQ(restored.indexes.size(), 1u);
    EXPECT_EQ(restored.indexes[0].name, restore::kRestoredIndex);
    EXPECT_TRUE(restored.indexes[0].unique);
    EXPECT_EQ(restored.fields.size(), db().tableDef("DATA0000").fields.size());
}

// One cell of a restored table, found by table and Codemod, with the text the cell helper is
// expected to give; "<null>" marks a cell with no value.
struct CodeCase {
    const char* table;
    const char* codemod;
    const char* column;
    const char* expected;
};

class RestoreCodeTest : public RestoreTest, public ::testing::WithParamInterface<CodeCase> {};

// Every case runs a full restore of its own and checks its single cell.
TEST_P(RestoreCodeTest, RestoredCodeHoldsTheValue)
{
    restoreCompletes();
    const CodeCase& c = GetParam();
    EXPECT_EQ(cell(c.table, c.codemod, c.column), QString::fromLatin1(c.expected));
}

// Backed-up values win over DATA0000's, quote included as in "it's", and a NULL in the set stays
// NULL (0001F S1). The same code in Main's table DATA00011 holds Main's own values, 11 and A1.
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
        // Table, code and column together make each test name unique, e.g. DATA00031_99213_Tag.
        return std::string(info.param.table) + "_" + info.param.codemod + "_" + info.param.column;
    });

// The SESSIONS row of each new session, read column by column with sessionCell: the names and
// column layouts come from the set, while CURCONVF is this year's 40.5 in both sessions.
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
    // An empty selectzip comes back as an empty string, not "<null>", unlike Office's rualind.
    EXPECT_EQ(sessionCell("DATA00011", "selectzip"), "");
}

// ---- The locality of a restored session.

struct LocalityCase {
    // The case's name, used as the test name.
    const char* name;
    const char* backedUp;  // Office's locality in the set
    const char* geoloc;    // Office's locality restored
    double work;           // its work GPCI
    bool named;            // named in the closing message as taking the "Default" row's
};

// The locality cases run on the fixture of a full restore.
class RestoreLocalityTest : public RestoreTest, public ::testing::WithParamInterface<LocalityCase> {};

// A practice of two localities: a restored session keeps its own, with this year's GPCIs of it; one this year's
// data does not hold takes the "Default" row's and is named at the end.
TEST_P(RestoreLocalityTest, RestoredSessionKeepsItsOwnLocality)
{
    // Two localities in this year's data: Manhattan, inserted here, and Houston from the helper.
    // The set's Office row gets c.backedUp and a work GPCI of 1.5, so a 1.5 after the restore
    // would mean the set's GPCI was kept.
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

    // The restore question is answered Yes. The closing message names Mine as replaced and, only
    // for the cases marked named, Office as taking the "Default" row's locality.
    seam.expectMsgBox(kQuestion, vbYesNo, vbYes, kQuestionTitle);
    QStringList notes = {replacedNote({"Mine (now Main)"})};
    if (c.named)
        notes << defaultLocalityNote({"Office"});
    seam.expectMsgBox(closingWith(notes), vbOKOnly);
    // Clicking Command2 starts the restore; settle lets it run to the end of the program.
    load<frmBackup>().Command2_Click();
    settle();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(sessionCell("DATA00031", "GEOLOC"), c.geoloc);
    EXPECT_EQ(sessionCell("DATA00031", "CURWORKGPCI").toDouble(), c.work);
    // Only Manhattan's row carries the 1.445 and 1.594 GPCIs to check; Houston's cases stop at the
    // work GPCI.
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

// Manhattan keeps its own GPCIs, and the mixed-case spelling still matches while keeping the set's
// letters. Portland and an empty locality are not in LOCATION, so they fall back to Houston with
// 1.1 and are named.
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
        // The set's list is rebuilt with only Session and SESTAB, dropping every locality column.
        // The block closes the set before the restore opens it.
        dao::Database set = openBackup("backupAllSess.mdb");
        set.Execute("CREATE TABLE allsessions2 AS SELECT Session, SESTAB FROM allsessions");
        set.Execute("DROP TABLE allsessions");
        set.Execute("ALTER TABLE allsessions2 RENAME TO allsessions");
        set.Close();
    }
    // Office takes Houston and 1.1, and the default closing message of restoreCompletes names no
    // locality.
    restoreCompletes();
    EXPECT_EQ(sessionCell("DATA00031", "GEOLOC"), "TEXAS - HOUSTON");
    EXPECT_EQ(sessionCell("DATA00031", "CURWORKGPCI"), "1.1");
}

TEST_F(RestoreTest, ParameterRowIsUntouched)
{
    // PARMS_CL's rows in rowid order, compared whole after the restore.
    const QStringList before = testsupport::tableRows(db(), "PARMS_CL", "rowid");
    restoreCompletes();
    EXPECT_EQ(testsupport::tableRows(db(), "PARMS_CL", "rowid"), before);
}

TEST_F(RestoreTest, EmptyListDeletesNothingAndEndsTheProgram)
{
    // With no session in the list there is nothing to replace, so the database snapshot is
    // unchanged, yet the restore still completes and ends the program.
    execBackup("backupAllSess.mdb", "DELETE FROM allsessions");
    const std::map<QString, QStringList> before = snapshot();
    // kRestoreComplete alone: no replaced-session note, since Mine is never touched.
    restoreCompletes(kRestoreComplete);
    EXPECT_TRUE(before == snapshot());
    EXPECT_EQ(sessions(), QStringList({"Default", "Mine"}));
}

// Only "DATA0000" exactly is skipped as the model table. "Data0000" is restored from a copy of
// DATA0003's file as Data00001, so 0001F's S2 is Office's 7.
TEST_F(RestoreTest, ModelTableRowIsSkippedOnlyInItsOwnLetterCase)
{
    execBackup("backupAllSess.mdb", "DELETE FROM allsessions");
    execBackup("backupAllSess.mdb", "INSERT INTO allsessions (Session, SESTAB) VALUES ('Skipped', 'DATA0000')");
    execBackup("backupAllSess.mdb",
               "INSERT INTO allsessions (Session, SESTAB, GEOLOC) VALUES ('Lower', 'Data0000', 'TEXAS - HOUSTON')");
    ASSERT_TRUE(QFile::copy(backupFile("DATA0003.mdb"), backupFile("Data0000.mdb")));
    restoreCompletes(kRestoreComplete);
    EXPECT_EQ(sessions(), QStringList({"Default", "Mine", "Lower"}));
    EXPECT_EQ(sessionOf("Data00001"), "Lower");
    EXPECT_EQ(cell("Data00001", "0001F", "S2"), "7");
}

TEST_F(RestoreTest, SetOfARestoredDatabaseGivesItsFirstSessionAnotherOne)
{
    // The appended 1 goes on whatever name the set holds: DATA00011 in the set becomes DATA000111.
    ASSERT_TRUE(QFile::rename(backupFile("DATA0001.mdb"), backupFile("DATA00011.mdb")));
    execBackup("backupAllSess.mdb", "UPDATE allsessions SET SESTAB = 'DATA00011' WHERE SESTAB = 'DATA0001'");
    restoreCompletes();
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
    EXPECT_EQ(sessionOf("DATA000111"), "Main");
    EXPECT_EQ(cell("DATA000111", "99213", "S1"), "11");
}

TEST_F(RestoreTest, WithoutABackedUpFirstSessionTheOwnOneStays)
{
    // With Main gone from the set, no restored session replaces Mine, so the plain completion
    // message is expected.
    execBackup("backupAllSess.mdb", "DELETE FROM allsessions WHERE SESTAB = 'DATA0001'");
    restoreCompletes(kRestoreComplete);
    EXPECT_EQ(sessions(), QStringList({"Default", "Mine", "Office"}));
    EXPECT_EQ(sessionOf("DATA0001"), "Mine");
}

TEST_F(RestoreTest, CodesDefaultLacksComeBackWithTheirUserColumns)
{
    // Rows a fee manager added to the session: backed up, and DATA0000 has no such code.
    execBackup("DATA0003.mdb",
               "INSERT INTO Data0000Bkp (Tag, Codemod, CPT, Mod, [Desc], NFTPERVU, WORKZ, S3, USRDF, "
               "Notes) VALUES ('+', '82040', '82040', NULL, 'Albumin', '.50', 0.25, 6.89, 'lab', 'n')");
    // A code with only CPT and S3 given; its other columns, Tag included, stay NULL.
    execBackup("DATA0003.mdb", "INSERT INTO Data0000Bkp (Codemod, CPT, S3) VALUES ('82042', '82042', 11.5)");
    restoreCompletes();
    const std::map<QString, QString> expected = {{"Tag", "+"},        {"CPT", "82040"},  {"DESC", "Albumin"},
                                                 {"NFTPERVU", "0.5"}, {"WORKZ", "0.25"}, {"S3", "6.89"},
                                                 {"USRDF", "lab"},    {"NOTES", "n"},    {"S1", "<null>"}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(cell("DATA00031", "82040", column), value) << column.toStdString();
    EXPECT_EQ(cell("DATA00031", "82042", "S3"), "11.5");
    EXPECT_EQ(cell("DATA00031", "82042", "Tag"), "<null>");
    // Office's four rows plus the two added codes make 6; Main's DATA00011 keeps its 4.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DATA00031").toLongLong(), 6);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DATA00011").toLongLong(), 4);
}

// Values merge by code, ignoring letter case, and a NULL never replaces a value. 71010: S1 stays
// at the backed-up 12.5 through a NULL, and S4 goes 3 then 8, then stays 8. 0001F: S2 goes 7, 4
// (from '0001f'), then NULL, ending as 4.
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
    // Neither the repeated codes nor the row without a code add a row, so Office keeps 4.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM DATA00031").toLongLong(), 4);
}

// What the clerk changed after the backup is gone again, and the second restore of the set gives the first's result
// table for table, row for row.
TEST_F(RestoreTest, SecondRestoreOfTheSameSetGivesTheSameResult)
{
    restoreCompletes();
    // Clears the ended-program flag the first restore set, before the second restore runs.
    resetProgramEnded();
    const std::map<QString, QStringList> restored = snapshot();
    db().Execute("UPDATE DATA00011 SET S1 = 1, Tag = '+'");
    db().Execute("UPDATE DATA00031 SET S1 = 2, USRDF = 'later'");
    db().Execute("UPDATE SESSIONS SET S1NAME = 'Changed' WHERE SESTAB = 'DATA00031'");
    // Main and Office are now the program's own sessions, so the second closing names both as
    // replaced.
    restoreCompletes(closingReplacing({"Main", "Office"}));
    EXPECT_TRUE(restored == snapshot());
    // 99213's S1 is the set's 5 again, not the 2 written after the first restore.
    EXPECT_EQ(cell("DATA00031", "99213", "S1"), "5");
}

}  // namespace

#include "userdata/RestoreFixture.h"

#include "support/SessionNamePairs.h"

#include <QFile>

namespace {

using namespace restoretest;

// ---- The table a restored session takes, however often the session has been restored.

struct TableNameCase {
    const char* name;
    const char* from;      // the session's table when the fixture's set was made: Main's DATA0001, Office's DATA0003
    const char* sestab;    // the table the set names, after the restores it has seen
    const char* taken;     // a table another session of the database owns, or nullptr
    const char* restored;  // the table the restore gives the session
};

class RestoreTableNameTest : public RestoreTest, public ::testing::WithParamInterface<TableNameCase> {};

// A "1" more while the name fits the session list's twenty characters; past that the ones start again from the
// name's first eight, on a name no table of the database has. A first session stays the first.
TEST_P(RestoreTableNameTest, RestoredTableTakesANameThatFits)
{
    const TableNameCase& c = GetParam();
    const QString from = QString::fromLatin1(c.from), sestab = QString::fromLatin1(c.sestab);
    ASSERT_TRUE(QFile::rename(backupFile(from + ".mdb"), backupFile(sestab + ".mdb")));
    execBackup("backupAllSess.mdb",
               QString("UPDATE allsessions SET SESTAB = '%1' WHERE SESTAB = '%2'").arg(sestab, from));
    if (c.taken)
        addSession("Keep", QString::fromLatin1(c.taken));
    restoreCompletes();
    const bool first = from == "DATA0001";
    EXPECT_EQ(sessionOf(c.restored), first ? "Main" : "Office");
    EXPECT_EQ(cell(c.restored, "99213", "S1"), first ? "11" : "5");
    EXPECT_EQ(sessions(), c.taken ? QStringList({"Default", "Main", "Keep", "Office"})
                                  : QStringList({"Default", "Main", "Office"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreTableNameTest,
    ::testing::Values(
        TableNameCase{"OneMoreWhileItFits", "DATA0003", "DATA000311111111111", nullptr, "DATA0003111111111111"},
        TableNameCase{"OnesStartAgainOnceTheyWouldNotFit", "DATA0003", "DATA0003111111111111", nullptr, "DATA00031"},
        TableNameCase{"ANameATableHasIsPassedOver", "DATA0003", "DATA0003111111111111", "DATA00031", "DATA000311"},
        TableNameCase{"FirstSessionStaysTheFirst", "DATA0001", "DATA0001111111111111", nullptr, "DATA00011"},
        // The set's first session is known by the rule that knows the database's own.
        TableNameCase{"FirstSessionInAnotherLetterCase", "DATA0001", "Data0001", nullptr, "Data00011"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The database's own first session, however many restores its table has seen.

struct OwnFirstCase {
    const char* name;
    const char* table;  // the table of the database's session Mine
    bool first;         // Mine is the first session, which the set's first session replaces
};

class RestoreOwnFirstSessionTest : public RestoreTest, public ::testing::WithParamInterface<OwnFirstCase> {};

TEST_P(RestoreOwnFirstSessionTest, SetsFirstSessionTakesItsPlace)
{
    const OwnFirstCase& c = GetParam();
    db().Execute("DROP TABLE DATA0001");
    db().Execute("DELETE FROM SESSIONS WHERE SESTAB = 'DATA0001'");
    addSession("Mine", QString::fromLatin1(c.table));
    if (c.first) {
        restoreCompletes();
        EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
    } else {
        restoreCompletes(kRestoreComplete);
        EXPECT_EQ(sessions(), QStringList({"Default", "Mine", "Main", "Office"}));
        EXPECT_EQ(sessionOf(c.table), "Mine");
    }
    EXPECT_EQ(cell("DATA00011", "99213", "S1"), "11");
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreOwnFirstSessionTest,
                         ::testing::Values(OwnFirstCase{"RestoredOnce", "DATA00011", true},
                                           OwnFirstCase{"RestoredTwelveTimes", "DATA0001111111111111", true},
                                           OwnFirstCase{"NamedPastItsOnes", "DATA00012", true},
                                           OwnFirstCase{"AnotherSessionRestored", "DATA00101", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Session names, one or two as the database compares them.

class RestoreNamePairTest : public RestoreTest, public ::testing::WithParamInterface<testsupport::SessionNamePair> {};

// The database holds the pair's held session, current; the set gives Office the other name. One name: the
// backed-up session takes the held one's place, table and pointer. Two names: both stay.
TEST_P(RestoreNamePairTest, BackedUpSessionReplacesTheOneOfItsName)
{
    const testsupport::SessionNamePair& p = GetParam();
    addSession(p.held, "DATA0004");
    db().Execute("UPDATE PARMS_CL SET CURSES = ?", {p.held});
    {
        dao::Database set = openBackup("backupAllSess.mdb");
        set.Execute("UPDATE allsessions SET Session = ? WHERE SESTAB = 'DATA0003'", {p.typed});
        set.Close();
    }
    restoreCompletes(closingReplacing(p.one ? QStringList{"Mine (now Main)", p.held} : QStringList{"Mine (now Main)"}));
    EXPECT_EQ(sessions(),
              p.one ? QStringList({"Default", "Main", p.typed}) : QStringList({"Default", "Main", p.held, p.typed}));
    EXPECT_EQ(sessionOf("DATA00031"), p.typed);
    EXPECT_EQ(cell("DATA00031", "99213", "S1"), "5");
    EXPECT_EQ(db().hasTable("DATA0004"), !p.one);
    EXPECT_EQ(parms("CURSES"), p.one ? p.typed : p.held);
}

INSTANTIATE_TEST_SUITE_P(Pairs, RestoreNamePairTest, ::testing::ValuesIn(testsupport::sessionNamePairs()),
                         [](const auto& info) { return testsupport::sessionNamePairName(info.param); });

// The database tells the letters A to Z from their other case only: "Clínica" and "CLÍNICA" are two sessions
// there, and so two sessions of the set, each restored; the first session's place goes to the set's first.
TEST_F(RestoreTest, NamesAreOneOrTwoAsTheDatabaseComparesThem)
{
    db().Execute("UPDATE SESSIONS SET Session = 'Clínica' WHERE SESTAB = 'DATA0001'");
    execBackup("backupAllSess.mdb", "UPDATE allsessions SET Session = 'CLÍNICA' WHERE SESTAB = 'DATA0001'");
    execBackup("backupAllSess.mdb",
               "INSERT INTO allsessions (Session, SESTAB, GEOLOC) VALUES ('Clínica', 'DATA0005', 'TEXAS - HOUSTON')");
    ASSERT_TRUE(QFile::copy(backupFile("DATA0003.mdb"), backupFile("DATA0005.mdb")));
    restoreCompletes(closingReplacing({"Clínica (now CLÍNICA)"}));
    EXPECT_EQ(sessions(), QStringList({"Default", "CLÍNICA", "Office", "Clínica"}));
    EXPECT_EQ(sessionOf("DATA00011"), "CLÍNICA");
    EXPECT_EQ(sessionOf("DATA00051"), "Clínica");
    EXPECT_EQ(cell("DATA00051", "99213", "S1"), "5");
}

}  // namespace

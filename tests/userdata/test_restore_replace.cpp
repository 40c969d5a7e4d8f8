#include "userdata/RestoreFixture.h"
#include "support/SampleDb.h"

#include <QFile>
#include <tuple>
#include <vector>

namespace {

using namespace restoretest;

// ---- A second set restored after a first.

struct SecondSetCase {
    const char* name;
    std::vector<const char*> setChanges;  // statements on the set's session list
    std::vector<const char*> dbChanges;   // statements on the database after the first restore
    // table -> session and S1 of 99213, in stored order
    std::vector<std::tuple<const char*, const char*, const char*>> sessions;
    QStringList replaced;
    std::vector<const char*> untouched;  // the tables of the first restore that stay as they are
};

class RestoreSecondSetTest : public RestoreTest, public ::testing::WithParamInterface<SecondSetCase> {};

// Another practice's set restored after a first: its first session takes the place of the database's first session
// (under whatever name the restores left it), and a session of a name the database has is replaced; every other
// comes in beside the sessions there, whose tables stay as they are, on a table name no table has.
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
    for (const char* table : c.untouched)
        kept[table] = testsupport::tableRows(db(), table, "rowid");

    restoreCompletes(closingReplacing(c.replaced));

    QStringList expected = {"DATA0000|Default"}, tables = {"DATA0000", "PARMS_CL", "SESSIONS"};
    for (const auto& [table, session, s1] : c.sessions) {
        expected << QString::fromLatin1(table) + "|" + QString::fromLatin1(session);
        tables << QString::fromLatin1(table);
        EXPECT_EQ(cell(table, "99213", "S1"), s1) << table;
    }
    for (const auto& [table, rows] : kept)
        EXPECT_EQ(testsupport::tableRows(db(), table, "rowid"), rows) << qPrintable(table);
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
                      {{"DATA00011", "Home", "21"}, {"DATA00031", "Office", "23"}},
                      {"Main (now Home)", "Office"},
                      {}},
        SecondSetCase{"AnotherPracticesEverySession",
                      {"UPDATE allsessions SET Session = 'Home' WHERE SESTAB = 'DATA0001'",
                       "UPDATE allsessions SET Session = 'Annex' WHERE SESTAB = 'DATA0003'"},
                      {},
                      {{"DATA00011", "Home", "21"}, {"DATA00031", "Office", "5"}, {"DATA000311", "Annex", "23"}},
                      {"Main (now Home)"},
                      {"DATA00031"}},
        // The first session renamed is the first session still.
        SecondSetCase{"SessionsRenamedSinceTheFirstRestore",
                      {},
                      {"UPDATE SESSIONS SET Session = 'Elsewhere' WHERE SESTAB = 'DATA00031'",
                       "UPDATE SESSIONS SET Session = 'Home' WHERE SESTAB = 'DATA00011'"},
                      {{"DATA00011", "Main", "21"}, {"DATA00031", "Elsewhere", "5"}, {"DATA000311", "Office", "23"}},
                      {"Home (now Main)"},
                      {"DATA00031"}}),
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
    restoreCompletes(closingReplacing(c.replaced));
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

// A name the restore cannot give ("Default" holds it, or the set gives it twice) is passed over whole and named.
TEST_F(RestoreTest, NameItCannotGiveIsPassedOverWhole)
{
    execBackup("backupAllSess.mdb", "INSERT INTO allsessions (Session, SESTAB) VALUES ('default', 'DATA0005')");
    execBackup("backupAllSess.mdb", "INSERT INTO allsessions (Session, SESTAB) VALUES ('OFFICE', 'DATA0006')");
    for (const QString file : {"DATA0005.mdb", "DATA0006.mdb"})
        ASSERT_TRUE(QFile::copy(backupFile("DATA0003.mdb"), backupFile(file)));
    const QStringList model = testsupport::tableRows(db(), "DATA0000", "rowid");
    restoreCompletes(closingWith({replacedNote({"Mine (now Main)"}), skippedNote({"default", "OFFICE"})}));
    EXPECT_EQ(sessions(), QStringList({"Default", "Main", "Office"}));
    EXPECT_EQ(sessionOf("DATA0000"), "Default");
    EXPECT_EQ(testsupport::tableRows(db(), "DATA0000", "rowid"), model);
    EXPECT_FALSE(db().hasTable("DATA00051"));
    EXPECT_FALSE(db().hasTable("DATA00061"));
}

}  // namespace

/*
 * Checks the locality refresh. splitGeoloc cuts a session's GEOLOC at its first dash into a state
 * and a description. Temp_2004_Update looks that pair up among the location1 rows of the attached
 * update database and copies the matched row's three GPCIs into the session. A session with no
 * usable split, no matching row or a null GPCI in its match keeps the GPCIs it had, and no other
 * SESSIONS column moves. Without a location1 source the run leaves SESSIONS exactly as it was.
 */
#include "update/UpdateFixture.h"

#include "update/localityrefresh.h"

#include "db/sessions.h"

#include "platform/dao/Recordset.h"

using namespace updatetest;

namespace {

// The three GPCI values of one locality row; a default dao::Variant stands for a null column, as
// the Dallas row's PRACT does.
struct Gpcis {
    dao::Variant work, pract, malp;
};

// ST is the same for every row built here, so only STATE and DESC can tell one row from another.
db::ColumnValues locality(const char* state, const char* desc, Gpcis g)
{
    return {{"STATE", state}, {"ST", "XX"}, {"DESC", desc}, {"WORK", g.work}, {"PRACT", g.pract}, {"MALP", g.malp}};
}

// One session's GEOLOC going in and the three GPCIs expected back after the refresh.
struct SessionCase {
    const char* session;
    const char* geoloc;
    double work, pract, malp;  // afterwards; 9s where the session keeps its old GPCIs
};

// In stored order: "Default" on national values comes first and everything after it is still refreshed.
const SessionCase kSessions[] = {
    {"Default", "NATIONAL VALUES", 1, 1, 1},
    {"LA", "CALIFORNIA - LOS ANGELES", 1.05, 1.12, 0.65},
    {"LA too", "california - los angeles", 1.05, 1.12, 0.65},
    {"Gone", "NEVADA - OLD TOWN", 9, 9, 9},
    {"Dash in desc", "ILLINOIS - EAST ST. LOUIS - METRO", 1.01, 0.95, 1.7},
    {"Apostrophe", "O'HARA STATE - O'NEIL'S", 0.99, 0.98, 0.97},
    {"Null pract", "TEXAS - DALLAS", 9, 9, 9},
    {"Dash first", "- NOWHERE", 9, 9, 9},
    {"Last", "NEW YORK - MANHATTAN", 1.09, 1.3, 1.4},
};

}  // namespace

TEST(SplitGeoloc, StateBeforeAndDescriptionAfterTheFirstDash)
{
    struct Case {
        const char* geoloc;
        std::optional<std::pair<const char*, const char*>> parts;
    } cases[] = {
        {"CALIFORNIA - LOS ANGELES", {{"CALIFORNIA", "LOS ANGELES"}}},
        {"ILLINOIS - EAST ST. LOUIS - METRO", {{"ILLINOIS", "EAST ST. LOUIS - METRO"}}},
        {"A -", {{"A", ""}}},
        {"NATIONAL VALUES", std::nullopt},
        {"- X", std::nullopt},
        {"", std::nullopt},
    };
    // A leading dash or no dash gives no parts, and a trailing dash gives an empty description.
    // Later dashes stay in the description, with the blanks around the first dash dropped:
    // "ILLINOIS - EAST ST. LOUIS - METRO" gives "ILLINOIS" and "EAST ST. LOUIS - METRO".
    for (const Case& c : cases) {
        const auto parts = update::splitGeoloc(c.geoloc);
        ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.geoloc;
        if (parts) {
            EXPECT_EQ(parts->state, c.parts->first);
            EXPECT_EQ(parts->desc, c.parts->second);
        }
    }
}

TEST_F(UpdateTest, EverySessionTakesItsLocalitysNewGpcisOrKeepsItsOwn)
{
    // Only the Default session exists yet, so it alone starts at 1. "NATIONAL VALUES" has no dash,
    // so it expects to stay at 1 although the NATIONAL VALUES row carries 1.5.
    db().Execute("UPDATE SESSIONS SET CURWORKGPCI = 1, CURPRACGPCI = 1, CURMALPGPCI = 1");
    int n = 1;
    // Every other case is inserted with 9s, so a 9 read back means the session kept its old
    // values; n gives each one a distinct SESTAB name.
    for (const SessionCase& c : kSessions)
        if (QString(c.session) != "Default")
            db::insertRow(db(), "SESSIONS",
                          {{"Session", c.session},
                           {"SESTAB", db::sessionTableName(n++)},
                           {"GEOLOC", c.geoloc},
                           {"CURWORKGPCI", 9},
                           {"CURPRACGPCI", 9},
                           {"CURMALPGPCI", 9},
                           {"CURCONVF", 35.8228},
                           {"selectzip", "90001"}});
    // Reads every non-GPCI column of every session as text, so equal lists before and after show
    // that only the three GPCI columns changed.
    const auto otherColumns = [this] {
        QStringList out;
        dao::Recordset rs = db().OpenRecordset("SELECT Session, SESTAB, GEOLOC, CURCONVF, selectzip FROM SESSIONS");
        for (; !rs.EOF(); rs.MoveNext())
            for (int i = 0; i < rs.FieldCount(); ++i)
                out << rs[i].Value().toString();
        return out;
    };
    const QStringList otherColumnsBefore = otherColumns();

    UpdateContent content;
    // The second CALIFORNIA row would give 2s, so the LA sessions ending at 1.05 show that the
    // first match wins. "LA too" matching with a lowercase GEOLOC shows that case is ignored.
    content.sources["location1"] = {
        locality("NATIONAL VALUES", "NATIONAL VALUES", {1.5, 1.5, 1.5}),
        locality("CALIFORNIA", "LOS ANGELES", {1.05, 1.12, 0.65}),
        locality("CALIFORNIA", "LOS ANGELES", {2, 2, 2}),  // only the first row counts
        locality("ILLINOIS", "EAST ST. LOUIS - METRO", {1.01, 0.95, 1.7}),
        locality("O'HARA STATE", "O'NEIL'S", {0.99, 0.98, 0.97}),
        locality("TEXAS", "DALLAS", {1.0, dao::Variant(), 1.0}),
        locality("NEW YORK", "MANHATTAN", {1.09, 1.3, 1.4}),
    };
    attach(content);
    update::Temp_2004_Update(*run);

    // Gone finds no row, Null pract's match has a null PRACT, and Dash first splits to nothing.
    // All three keep all their 9s, even the columns whose match was not null. Apostrophe shows
    // that quotes in names don't break the lookup.
    for (const SessionCase& c : kSessions) {
        SCOPED_TRACE(c.session);
        dao::Recordset rs = db().OpenRecordset("SELECT * FROM SESSIONS WHERE Session = ?", {c.session});
        ASSERT_FALSE(rs.EOF());
        EXPECT_DOUBLE_EQ(rs["CURWORKGPCI"].Value().toDouble(), c.work);
        EXPECT_DOUBLE_EQ(rs["CURPRACGPCI"].Value().toDouble(), c.pract);
        EXPECT_DOUBLE_EQ(rs["CURMALPGPCI"].Value().toDouble(), c.malp);
    }
    EXPECT_EQ(otherColumns(), otherColumnsBefore);
}

TEST_F(UpdateTest, WithoutLocationOneNoSessionChanges)
{
    // attach({}) gives an update database with no sources, so location1 is absent and every row
    // must match exactly.
    const QStringList before = rows("SESSIONS");
    attach({});
    update::Temp_2004_Update(*run);
    EXPECT_EQ(rows("SESSIONS"), before);
}

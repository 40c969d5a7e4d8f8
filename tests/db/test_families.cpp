#include "db/families.h"
#include "db/schema.h"

#include "platform/dao/Database.h"
#include "support/SampleDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool hasColumn(const dao::TableDef& table, const char* column)
{
    for (const dao::FieldDef& f : table.fields)
        if (f.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Every family's table holds the columns the family row names, and its PARMS_CL state column names one of
// the table's own columns in a fresh installation. The physician row is read on the session template DATA0000.
TEST(FamilyTable, TablesAndColumnsExistInTheSchema)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dao::Database db = dao::CreateDatabase(dir.filePath("families.mdb"));
    db::createSchema(db);
    const dao::TableDef parms = db.tableDef("PARMS_CL");
    for (const db::FamilyRow& f : db::kFamilies) {
        SCOPED_TRACE(f.code);
        const dao::TableDef table = db.tableDef(QString::fromLatin1(f.table ? f.table : "DATA0000"));
        for (const char* column : {f.keyColumn, f.tagColumn, f.descColumn})
            EXPECT_TRUE(hasColumn(table, column)) << column;
        if (f.state) {
            EXPECT_TRUE(hasColumn(parms, qPrintable(f.state->name())));
            EXPECT_TRUE(hasColumn(table, qPrintable(f.state->shipped.toString()))) << "shipped state";
        }
    }
}

TEST(FamilyTable, CodeFamiliesAreTheFiveWithTablesInViewOrder)
{
    ASSERT_EQ(db::kCodeFamilies.size(), std::size_t(db::kCodeFamilyCount));
    for (int i = 0; i < db::kCodeFamilyCount; ++i) {
        EXPECT_EQ(int(db::kCodeFamilies[std::size_t(i)]), i + 1);
        EXPECT_NE(db::family(db::kCodeFamilies[std::size_t(i)]).table, nullptr);
    }
    const db::CodeFamilyRows<int> rows = {{10, 20, 30, 40, 50}};
    EXPECT_EQ(rows[db::Dme], 10);
    EXPECT_EQ(rows[db::Drg], 50);
}

}  // namespace

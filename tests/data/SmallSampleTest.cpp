// The small copy of the sample that window tests start on: the sample's schema, parameter row, sessions and
// reference tables as they stand, and only a few rows of each code family and each locality.

#include "support/SampleDb.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class SmallSample : public ::testing::Test {
protected:
    ProgramFolder full{SampleSize::Full};
    ProgramFolder small{SampleSize::Small};
    dao::Database sample = dao::OpenDatabase(full.mainDb(), programConnect());
    dao::Database db = dao::OpenDatabase(small.mainDb(), programConnect());

    qint64 count(dao::Database& d, const QString& sql) { return d.scalar(sql).toLongLong(); }
};

TEST_F(SmallSample, SameSchemaSettingsAndReferenceTablesAsTheSample)
{
    const QString schema = "SELECT type || ' ' || name || ' ' || IFNULL(sql, '') FROM sqlite_master ORDER BY name";
    EXPECT_EQ(rowTexts(db, schema), rowTexts(sample, schema));
    for (const char* table : {"PARMS_CL", "SESSIONS", "COLSTRUCT", "LOCATION", "DMECATS", "ASCWAGEINDEX", "GAP",
                              "DatesKELVA", "DatesJCD", "specdesc", "kelva_dao_meta"})
        EXPECT_EQ(tableRows(db, table, "rowid"), tableRows(sample, table, "rowid")) << table;
}

TEST_F(SmallSample, AFewRowsPerFamilyAndLocalityTheSamplesOwn)
{
    struct Family {
        const char* table;
        const char* key;
    };
    for (const Family f : {Family{"DATA0000", "CODEMOD"}, Family{"DME", "HCPCS"}, Family{"LAB", "HCPCS"},
                           Family{"JCD", "HCPCS"}, Family{"ASC", "CODE"}, Family{"DRG", "DRG"}}) {
        SCOPED_TRACE(f.table);
        const qint64 n = count(db, QString("SELECT COUNT(*) FROM %1").arg(f.table));
        EXPECT_GE(n, 30);
        EXPECT_LE(n, 600);
        // Rows as the sample holds them.
        const QString first = QString("SELECT * FROM %1 ORDER BY %2 LIMIT 5").arg(f.table, f.key);
        EXPECT_EQ(rowTexts(db, first), rowTexts(sample, first));
    }
    // Every locality keeps a few ZIP codes and its OPPS rows.
    const QString perLocality =
        "SELECT COUNT(*) FROM LOCATION l WHERE l.LOCCODE <> '' AND NOT EXISTS (SELECT 1 FROM "
        "%1 z WHERE z.%2 = l.CARRIER AND z.%3 = l.LOCCODE)";
    EXPECT_EQ(count(db, perLocality.arg("ZPLC", "CARRIER", "LOCALITY")),
              count(sample, perLocality.arg("ZPLC", "CARRIER", "LOCALITY")));
    EXPECT_EQ(count(db, perLocality.arg("DATAOPPSVIEW", "carrier", "locality")),
              count(sample, perLocality.arg("DATAOPPSVIEW", "carrier", "locality")));
    EXPECT_LE(count(db, "SELECT COUNT(*) FROM ZPLC"), 3 * count(db, "SELECT COUNT(*) FROM LOCATION"));
    // The codes the window tests look up by name.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM DATA0000 WHERE CODEMOD IN ('99213', '99214', '7101026')"), 3);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM DME WHERE HCPCS IN ('E0100', 'K0001')"), 5);
    EXPECT_LT(QFileInfo(small.mainDb()).size(), QFileInfo(full.mainDb()).size() / 10);
}

}  // namespace

/*
 * Checks each predefined export layout against fixed expectations in three output forms: CSV byte
 * for byte, a worksheet cell by cell, and an Access table column by column and row by row.
 * layoutCases holds the six expected results, and its index is the layout number minus one. The
 * test exports every layout to all three targets. It reads the Access tables back through dao. It
 * then gives all six worksheets at once to two outside readers, SheetJS and ssconvert, which must
 * agree with the expected cells and read the fee columns as numbers. Layouts 5 and 6 take their
 * headers from the session's schedule names, so the test changes S3NAME around their Access
 * export.
 */
#include "TwoCodeSessionFixture.h"

#include "ExportFixture.h"

#include "support/oracles.h"

#include <QFile>

namespace {

// The rows of a table in its column order, each cell a text ("<null>" for Null).
std::vector<QStringList> tableRows(const QString& path, const QString& table, QStringList* columns)
{
    // Every cell must come back as text or Null, numbers included, so a column stored as a number
    // fails the expectation.
    dao::Database d = dao::OpenDatabase(path);
    // The table name contains a space, so it is quoted before being put into the SQL.
    dao::Recordset rs = d.OpenRecordset(dao::quoteIdentifier(table).prepend("SELECT * FROM "));
    // The list is cleared so it holds only this table's field names, in field order.
    columns->clear();
    for (int i = 0; i < rs.FieldCount(); ++i)
        *columns << rs.fieldName(i);
    std::vector<QStringList> rows;
    for (; !rs.EOF(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const dao::Variant v = rs.Fields(i).Value();
            EXPECT_TRUE(v.isNull() || v.type() == dao::Variant::Type::Text) << qPrintable(path);
            // Null is written as "<null>" so it stays distinct from an empty text, such as the
            // blank Mod of the first code.
            row << (v.isNull() ? QString("<null>") : v.toString());
        }
        rows.push_back(row);
    }
    return rows;
}

// The description has a comma and double quotes, so the CSV must enclose it in quotes and double
// each inner quote, giving "Cut, ""quoted"" text".
const char* const kDesc = "Cut, \"quoted\" text";

// What one layout must produce in each format. The CSV leaves a blank Mod as "" and the worksheet
// leaves it as an empty cell, while the Access table stores it as Null.
struct LayoutCase {
    const char* csv;                          // the file, byte for byte
    std::vector<std::vector<QString>> sheet;  // the worksheet's cells, the template's header first
    QStringList columns;                      // the Access table's columns in order
    std::vector<QStringList> table;           // and its rows
};

// Each layout of the fixture's two codes in the three formats.
std::vector<LayoutCase> layoutCases()
{
    // The Access column names for layout 5 are the session's schedule names exactly as stored, so
    // leading, doubled and trailing spaces stay; the third is "Third" because it is set just
    // before the Access export.
    const QStringList s5 = {"CPT", "MOD", "DESC", "Office fee", " Late  fee", "Third", "Work comp ", "Cash"};
    // Layout 6 adds the five visit-count columns to layout 5's columns.
    QStringList s6 = s5;
    s6 << "Visits 1"
       << "Visits 2"
       << "Visits 3"
       << "Visits 4"
       << "Visits 5";
    // Layouts 1 to 5 write two CSV header lines, field names and then captions, while layout 6
    // writes one; layouts 1 and 3 end their headers with an empty quoted cell. The worksheet
    // headers use the template's names, such as S1 and Freq1, not the session's names.
    return {
        {"\"CPT\",\"Mod\",\"GLOBAL\",\"Desc\",\"QNPART\",\"\"\r\n"
         "\"CPT\",\"Mod\",\"GFP\",\"Description\",\"Non Facility Par Fee\",\"\"\r\n"
         "\"00100\",\"\",\"090\",\"Cut, \"\"quoted\"\" text\",69.50\r\n"
         "\"00100\",\"26\",\"XXX\",\"Plain\",0.00\r\n",
         {{"CPT", "Mod", "Global", "Desc", "QNPART"},
          {"00100", "", "090", kDesc, "69.50"},
          {"00100", "26", "XXX", "Plain", "0.00"}},
         {"CPT", "MOD", "GLOBAL", "DESC", "QNPART"},
         {{"00100", "<null>", "090", kDesc, "69.50"}, {"00100", "26", "XXX", "Plain", "0.00"}}},
        {"\"CPT\",\"Mod\",\"Desc\",\"WORKZ\",\"NFTPERVU\",\"MRVU\",\"NFTTOTAL\",\"QNPART\",\"GLOBAL\"\r\n"
         "\"CPT\",\"Mod\",\"Description\",\"Work RVU\",\"Practice Non Facility RVU\",\"Mal Practice RVU\","
         "\"Non Facility Total RVUs \",\"Non Facility Par Fee\",\"GFP\"\r\n"
         "\"00100\",\"\",\"Cut, \"\"quoted\"\" text\",2,4.95,0,6.95,69.50,090\r\n"
         "\"00100\",\"26\",\"Plain\",0.97,1,0.03,2,0.00,XXX\r\n",
         {{"CPT", "Mod", "Desc", "WORKZ", "NFTPERVU", "MRVU", "NFTTOTAL", "QNPART", "Global"},
          {"00100", "", kDesc, "2", "4.95", "0", "6.95", "69.50", "090"},
          {"00100", "26", "Plain", "0.97", "1", "0.03", "2", "0.00", "XXX"}},
         {"CPT", "MOD", "DESC", "WORKZ", "NFTPERVU", "MRVU", "NFTTOTAL", "QNPART", "GLOBAL"},
         {{"00100", "<null>", kDesc, "2", "4.95", "0", "6.95", "69.50", "090"},
          {"00100", "26", "Plain", "0.97", "1", "0.03", "2", "0.00", "XXX"}}},
        {"\"CPT\",\"Mod\",\"Desc\",\"QFPART\",\"\"\r\n"
         "\"CPT\",\"Mod\",\"Description\",\"Facility Par Fee\",\"\"\r\n"
         "\"00100\",\"\",\"Cut, \"\"quoted\"\" text\",69.50\r\n"
         "\"00100\",\"26\",\"Plain\",0.00\r\n",
         {{"CPT", "Mod", "Desc", "QFPART"}, {"00100", "", kDesc, "69.50"}, {"00100", "26", "Plain", "0.00"}},
         {"CPT", "MOD", "DESC", "QFPART"},
         {{"00100", "<null>", kDesc, "69.50"}, {"00100", "26", "Plain", "0.00"}}},
        {"\"CPT\",\"Mod\",\"Desc\",\"WORKZ\",\"FTPERVU\",\"MRVU\",\"FTTOTAL\",\"QFPART\",\"GLOBAL\"\r\n"
         "\"CPT\",\"Mod\",\"Description\",\"Work RVU\",\"Practice Facility RVU\",\"Mal Practice RVU\","
         "\"Facility Total RVUs\",\"Facility Par Fee\",\"GFP\"\r\n"
         "\"00100\",\"\",\"Cut, \"\"quoted\"\" text\",2,4.95,0,6.95,69.50,090\r\n"
         "\"00100\",\"26\",\"Plain\",0.97,1,0.03,2,0.00,XXX\r\n",
         {{"CPT", "Mod", "Desc", "WORKZ", "FTPERVU", "MRVU", "FTTOTAL", "QFPART", "Global"},
          {"00100", "", kDesc, "2", "4.95", "0", "6.95", "69.50", "090"},
          {"00100", "26", "Plain", "0.97", "1", "0.03", "2", "0.00", "XXX"}},
         {"CPT", "MOD", "DESC", "WORKZ", "FTPERVU", "MRVU", "FTTOTAL", "QFPART", "GLOBAL"},
         {{"00100", "<null>", kDesc, "2", "4.95", "0", "6.95", "69.50", "090"},
          {"00100", "26", "Plain", "0.97", "1", "0.03", "2", "0.00", "XXX"}}},
        {"\"CPT\",\"Mod\",\"Desc\",\"Office fee\",\" Late  fee\",\"\",\"Work comp \",\"Cash\"\r\n"
         "\"CPT\",\"Mod\",\"Description\",\"Office fee\",\" Late  fee\",\"\",\"Work comp \",\"Cash\"\r\n"
         "\"00100\",\"\",\"Cut, \"\"quoted\"\" text\",10,20.5,,0,5\r\n"
         "\"00100\",\"26\",\"Plain\",1.25,,,,\r\n",
         {{"CPT", "Mod", "Desc", "S1", "S2", "S3", "S4", "S5"},
          {"00100", "", kDesc, "10", "20.5", "", "0", "5"},
          {"00100", "26", "Plain", "1.25", "", "", "", ""}},
         s5,
         {{"00100", "<null>", kDesc, "10", "20.5", "<null>", "0", "5"},
          {"00100", "26", "Plain", "1.25", "<null>", "<null>", "<null>", "<null>"}}},
        {"\"CPT\",\"Mod\",\"Desc\",\"Office fee\",\" Late  fee\",\"\",\"Work comp \",\"Cash\",\"Visits 1\","
         "\"Visits 2\",\"Visits 3\",\"Visits 4\",\"Visits 5\"\r\n"
         "\"00100\",\"\",\"Cut, \"\"quoted\"\" text\",10,20.5,,0,5,1,2,3,4,5\r\n"
         "\"00100\",\"26\",\"Plain\",1.25,,,,,,,,,\r\n",
         {{"CPT", "Mod", "Desc", "S1", "S2", "S3", "S4", "S5", "Freq1", "Freq2", "Freq3", "Freq4", "Freq5"},
          {"00100", "", kDesc, "10", "20.5", "", "0", "5", "1", "2", "3", "4", "5"},
          {"00100", "26", "Plain", "1.25", "", "", "", "", "", "", "", "", ""}},
         s6,
         {{"00100", "<null>", kDesc, "10", "20.5", "<null>", "0", "5", "1", "2", "3", "4", "5"},
          {"00100", "26", "Plain", "1.25", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>",
           "<null>", "<null>"}}},
    };
}

using PredefinedExportTest = PredefinedFixture;

TEST_F(PredefinedExportTest, EveryLayoutInEveryFormat)
{
    REQUIRE_TOOL(oracle::Tool::SheetJS);
    REQUIRE_TOOL(oracle::Tool::Ssconvert);
    const std::vector<LayoutCase> cases = layoutCases();
    QStringList sheets;
    // Each loop pass writes one layout to csv, xls and mdb files named after its layout number, so
    // i = 0 writes layout1.csv, layout1.xls and layout1.mdb.
    for (int i = 0; i < int(cases.size()); ++i) {
        const LayoutCase& c = cases[std::size_t(i)];
        const QString csv = target(QString("layout%1.csv").arg(i + 1));
        exportTo(i, csv);
        // Both sides are turned into text so that a difference is shown as readable characters.
        EXPECT_EQ(QString::fromLatin1(bytes(csv)), QString::fromLatin1(c.csv)) << "layout " << i + 1;

        // The worksheets are only collected here; they are all read together after the loop.
        sheets << target(QString("layout%1.xls").arg(i + 1));
        exportTo(i, sheets.back());

        // The Access table names the schedules after the session: a Null name names no column.
        const QString mdb = target(QString("layout%1.mdb").arg(i + 1));
        // For layouts 5 and 6 the third schedule has no name at this point, as the empty header
        // cell in the expected CSV shows, so the Access export fails and creates no file until a
        // name is set.
        if (i >= 4) {
            exportFails(i, mdb, "Error creating file");
            EXPECT_FALSE(QFile::exists(mdb));
            setNames("S3NAME = 'Third'");
        }
        exportTo(i, mdb);
        // The name is set back to Null so the next layout's CSV and worksheet see the same session
        // as this one did.
        if (i >= 4)
            setNames("S3NAME = NULL");
        QStringList columns;
        const std::vector<QStringList> rows = tableRows(mdb, "Predefined Export", &columns);
        EXPECT_EQ(columns, c.columns) << "layout " << i + 1;
        EXPECT_EQ(rows, c.table) << "layout " << i + 1;
        // The written database must hold only the "Predefined Export" table.
        EXPECT_FALSE(dao::OpenDatabase(mdb).hasTable("export"));
    }
    QString messages;
    // Both readers return one set of rows per sheet, in the order of `sheets`, and add their
    // warnings to `messages`.
    const std::vector<jet::Rows> bySheetJs = oracle::sheetjsRead(sheets, &messages);
    const std::vector<jet::Rows> bySsconvert = oracle::ssconvertRead(sheets, &messages);
    EXPECT_FALSE(messages.contains("corrupt") || messages.contains("Invalid")) << qPrintable(messages);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        expectCells(bySheetJs[i], cases[i].sheet, "SheetJS");
        expectCells(bySsconvert[i], cases[i].sheet, "ssconvert");
        // Fees and RVUs are number cells; a fee as its text shows it, so a sum over the column adds them up.
        const int fee = i == 0 ? 4 : i == 1 || i == 3 ? 7 : i == 2 ? 3 : -1;
        if (fee >= 0) {
            for (const jet::Rows* read : {&bySheetJs[i], &bySsconvert[i]}) {
                double sum = 0;
                // The loop starts at row 1 to skip the header. For the fixture's codes the sum is
                // 69.50 + 0.00 = 69.5, which is above zero.
                for (std::size_t r = 1; r < read->size(); ++r) {
                    const dao::Variant& v = (*read)[r][std::size_t(fee)];
                    EXPECT_TRUE(v.isNull() || v.type() == dao::Variant::Type::Double) << i << " row " << r;
                    sum += v.isNull() ? 0 : v.toDouble();
                }
                EXPECT_GT(sum, 0) << i;
            }
            // The second code's fee "0.00" must read back as the number 0.0 rather than as text.
            EXPECT_EQ(bySheetJs[i][2][std::size_t(fee)], dao::Variant(0.0)) << i;
        }
        // In layout 2 the second code's WORKZ value, 0.97, must also be a number cell.
        if (i == 1) {
            EXPECT_EQ(bySheetJs[i][2][3].type(), dao::Variant::Type::Double);
        }
    }
}

}  // namespace

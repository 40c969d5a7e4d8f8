/*
 * Tests that Excel workbooks read into sheets of variant cells, either in full or refused with a
 * dao::Error that names the file and says why. Workbooks come from SheetJS or ssconvert when those
 * tools are present, or are built byte by byte from records with the fixture's rec, w16, w32 and
 * f64 helpers. compoundFile wraps such a record stream in a hand-made compound file, so the tests
 * can reach sector sizes and allocation layouts that no tool here writes. expectTable checks that
 * a sheet holds exactly a table's cells and nothing more, and expectRefused checks both the
 * exception and its message.
 */
#include "DriverFiles.h"
#include "XlsFixture.h"

#include "platform/dao/Error.h"
#include "platform/jet/xlsread.h"

#include <QFileInfo>
#include <random>

namespace {

using jet::Sheet;
using jet::Workbook;

// Shared checks for the reading tests. Every case goes through jet::readWorkbook or
// jet::readWorkbookBytes and inspects the returned Workbook or the error it throws.
class XlsRead : public XlsFixture {
protected:
    // Every cell of the table where it stands, and nothing else in the sheet.
    static void expectTable(const Sheet& sheet, const std::vector<TableCell>& cells)
    {
        // The sheet's expected extent is one past the largest row and column among cells that
        // carry a value. A cell expected to read as empty does not widen it: with values at (2,1)
        // and an empty one at (3,3), the sheet must be 3 rows by 2 columns.
        int rows = 0, columns = 0;
        for (const TableCell& c : cells)
            if (!c.expected.isNull()) {
                rows = std::max(rows, c.row + 1);
                columns = std::max(columns, c.col + 1);
            }
        ASSERT_EQ(int(sheet.rows.size()), rows);
        ASSERT_EQ(sheet.columns, columns);
        for (int r = 0; r < rows; ++r) {
            ASSERT_EQ(int(sheet.rows[r].size()), columns) << "row " << r;
            for (int c = 0; c < columns; ++c) {
                // A position that no cell names must read as a default Variant. If two cells share
                // a position, the later one wins.
                dao::Variant want;
                for (const TableCell& cell : cells)
                    if (cell.row == r && cell.col == c)
                        want = cell.expected;
                const dao::Variant& got = sheet.rows[r][c];
                EXPECT_EQ(got, want) << "row " << r << " column " << c;
                // The type is checked as well as the value, so a number read where text was
                // expected fails on its own line.
                EXPECT_EQ(got.type(), want.type()) << "row " << r << " column " << c;
            }
        }
    }

    static void expectRefused(const QString& file, const QString& reason)
    {
        // A return counts as a failure. Any exception other than dao::Error escapes and fails the
        // test.
        try {
            jet::readWorkbook(file);
            ADD_FAILURE() << "read " << file.toStdString();
        } catch (const dao::Error& e) {
            EXPECT_TRUE(e.description.contains(file)) << e.description.toStdString();
            EXPECT_TRUE(e.description.contains(reason)) << e.description.toStdString();
        }
    }
};

TEST_F(XlsRead, SheetJSWorkbooksOfEachVersionReadCellForCell)
{
    REQUIRE_TOOL(oracle::Tool::SheetJS);
    const std::vector<TableCell> cells = asciiTable();
    sheetjs(QStringLiteral("const fees = %1;\n"
                           "const two = XLSX.utils.book_new();\n"
                           "XLSX.utils.book_append_sheet(two, fees, 'fees');\n"
                           "XLSX.utils.book_append_sheet(two, XLSX.utils.aoa_to_sheet([['other']]), 'Sheet1');\n"
                           "for (const t of ['biff5', 'biff8']) XLSX.writeFile(two, t + '.xls', {bookType: t});\n"
                           "const one = XLSX.utils.book_new();\n"
                           "XLSX.utils.book_append_sheet(one, fees, 'fees');\n"
                           "XLSX.writeFile(one, 'biff2.xls', {bookType: 'biff2'});\n")
                .arg(sheetjsSheet(cells)));

    // The BIFF2 file is written from the one-sheet book, so it can hold only the fees sheet.
    const Workbook biff2 = jet::readWorkbook(path("biff2.xls"));
    ASSERT_EQ(biff2.sheets.size(), 1u);
    EXPECT_EQ(biff2.sheets[0].name, "biff2");  // a worksheet stores no name: it is called after its file
    expectTable(biff2.sheets[0], cells);

    for (const char* version : {"biff5", "biff8"}) {
        SCOPED_TRACE(version);
        const Workbook book = jet::readWorkbook(path(QString(version) + ".xls"));
        ASSERT_EQ(book.sheets.size(), 2u);
        EXPECT_EQ(book.sheets[0].name, "fees");
        EXPECT_EQ(book.sheets[1].name, "Sheet1");
        expectTable(book.sheets[0], cells);
        // The second sheet holds nothing but "other" in its first cell.
        expectTable(book.sheets[1], {{0, 0, TableCell::Text, "other", "other"}});
    }
}

TEST_F(XlsRead, SsconvertWorkbooksKeepAccentsFormulaResultsAndTheActiveSheet)
{
    REQUIRE_TOOL(oracle::Tool::Ssconvert);
    std::vector<TableCell> cells = feesTable();
    // The 1/0 formula at row 3, column 3 gives an error value. Because it is expected empty,
    // expectTable does not count it toward the sheet's extent.
    cells.push_back({3, 3, TableCell::Formula, "1/0", dao::Variant()});  // an error value reads as empty
    write("source.gnumeric", gnumericWorkbook(cells));
    for (const char* type : {"excel_biff7", "excel_biff8"}) {
        SCOPED_TRACE(type);
        ssconvert({"-T", QStringLiteral("Gnumeric_Excel:") + type, "source.gnumeric", QString(type) + ".xls"});
        const Workbook book = jet::readWorkbook(path(QString(type) + ".xls"));
        ASSERT_EQ(book.sheets.size(), 2u);
        EXPECT_EQ(book.sheets[0].name, "Sheet1");
        EXPECT_EQ(book.sheets[1].name, "fees");
        // The active sheet is the second one, the same sheet that ssconvert's CSV export takes.
        EXPECT_EQ(book.active, 1);
        // The reported code page follows the file version: 1252 for BIFF7 and 1200 for BIFF8.
        EXPECT_EQ(book.codepage, QString(type) == "excel_biff7" ? 1252 : 1200);
        expectTable(book.sheets[1], cells);
    }
}

TEST_F(XlsRead, SmallWorkbookInTheMiniStreamReadsWhole)
{
    REQUIRE_TOOL(oracle::Tool::SheetJS);
    // These are kept small so that the workbook stream falls under the compound file's 4,096-byte
    // cutoff and is stored in the mini stream rather than in regular sectors.
    sheetjs(
        "const wb = XLSX.utils.book_new();\n"
        "XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet([['CPT', 'FEE'], ['00100', 12.5], ['99213', 80]]), "
        "'fees');\n"
        "for (const t of ['biff5', 'biff8']) XLSX.writeFile(wb, t + '.xls', {bookType: t});\n");
    for (const char* version : {"biff5", "biff8"}) {
        SCOPED_TRACE(version);
        const QString file = path(QString(version) + ".xls");
        ASSERT_LT(QFileInfo(file).size(), 4096);  // so its workbook stream is under the cutoff
        const Workbook book = jet::readWorkbook(file);
        ASSERT_EQ(book.sheets.size(), 1u);
        expectTable(book.sheets[0], {{0, 0, TableCell::Text, "", "CPT"},
                                     {0, 1, TableCell::Text, "", "FEE"},
                                     {1, 0, TableCell::Text, "", "00100"},
                                     {1, 1, TableCell::Number, "", 12.5},
                                     {2, 0, TableCell::Text, "", "99213"},
                                     {2, 1, TableCell::Number, "", 80.0}});
    }
}

TEST_F(XlsRead, TwentyThousandDistinctTextsAcrossContinueRecords)
{
    REQUIRE_TOOL(oracle::Tool::Ssconvert);
    // Every seventh text holds a character outside Latin-1, so the shared texts switch between 8-bit and
    // 16-bit characters, also where a text runs on into the next CONTINUE record.
    auto text = [](int i) {
        // Rows 0, 7, 14 and so on carry the non-Latin-1 character, so 8-bit and 16-bit texts
        // alternate throughout the table.
        return i % 7 == 0 ? QStringLiteral("descr\u2211ption %1").arg(i) : QStringLiteral("description %1").arg(i);
    };
    QByteArray csv = "TEXT,N\n";
    for (int i = 0; i < 20000; ++i)
        csv += text(i).toUtf8() + "," + QByteArray::number(i) + "\n";
    write("big.csv", csv);
    ssconvert({"-T", "Gnumeric_Excel:excel_biff8", "big.csv", "big.xls"});
    // At over 320,000 bytes the shared texts cannot fit in one record, so they must run on across
    // many CONTINUE records.
    ASSERT_GT(QFileInfo(path("big.xls")).size(), 20000 * 16);

    const Workbook book = jet::readWorkbook(path("big.xls"));
    ASSERT_EQ(book.sheets.size(), 1u);
    const Sheet& sheet = book.sheets[0];
    // The CSV header row plus 20,000 data rows gives 20,001 rows, hence the i + 1 offset in the
    // loop below.
    ASSERT_EQ(sheet.rows.size(), 20001u);
    ASSERT_EQ(sheet.columns, 2);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(sheet.rows[i + 1][0], dao::Variant(text(i))) << i;
        ASSERT_EQ(sheet.rows[i + 1][1], dao::Variant(double(i))) << i;
    }
}

// Formula cells of the worksheet versions, which no tool here writes: the records made by hand.
TEST_F(XlsRead, WorksheetsOfExcel2To4GiveEveryKindOfCell)
{
    const QByteArray cp1252 = rec(0x0042, w16(1252));
    auto cell4 = [](quint16 id, int row, int col, const QByteArray& rest) {
        return rec(id, w16(row) + w16(col) + w16(15) + rest);
    };
    auto cell2 = [](quint16 id, int row, int col, const QByteArray& rest) {
        return rec(id, w16(row) + w16(col) + QByteArray(3, 0) + rest);
    };
    const QByteArray textResult = QByteArray("\0\0\0\0\0\0\xFF\xFF", 8);
    const QByteArray trueResult = QByteArray("\x01\0\x01\0\0\0\xFF\xFF", 8);
    const QByteArray errorResult = QByteArray("\x02\0\x07\0\0\0\xFF\xFF", 8);
    const QByteArray tail = QByteArray(4, 0);  // flags and an empty formula

    // This builds a BIFF3 or BIFF4 worksheet from the given BOF and formula record ids, with
    // version word 0x0400 for BOF 0x0409 and 0x0300 otherwise. The text-result formula is followed
    // by the record that carries its "abc". The error-result formula, the second 0x0205 cell and
    // the empty 0x0201 record at (3,3) are absent from want, so they must read as empty. The (3,3)
    // record must not stretch the sheet past 3 rows and 4 columns.
    auto biff34 = [&](quint16 bof, quint16 formula) {
        return rec(bof, w16(bof == 0x0409 ? 0x0400 : 0x0300) + w16(0x0010) + w16(0)) + cp1252 +
               cell4(0x0204, 0, 0, w16(4) + "Caf\xE9") + cell4(0x0203, 0, 1, f64(12.5)) +
               cell4(0x027E, 0, 3, w32(99213u << 2 | 2)) + cell4(0x027E, 1, 0, w32(1250u << 2 | 3)) +
               cell4(formula, 1, 1, f64(7.5) + tail) + cell4(formula, 1, 2, textResult + tail) +
               rec(0x0207, w16(3) + "abc") + cell4(formula, 1, 3, trueResult + tail) +
               cell4(formula, 2, 0, errorResult + tail) + cell4(0x0205, 2, 1, QByteArray("\x00\x00", 2)) +
               cell4(0x0205, 2, 2, QByteArray("\x2A\x01", 2)) + cell4(0x0201, 3, 3, {}) + rec(0x000A, {});
    };
    // This is the BIFF2 equivalent, with a 3-byte gap in each cell header where BIFF3 and BIFF4
    // put w16(15). Its whole-number cell is a 16-bit 65535, because BIFF2 has no packed 0x027E
    // record.
    const QByteArray biff2 =
        rec(0x0009, w16(0x0002) + w16(0x0010)) + cp1252 + cell2(0x0004, 0, 0, QByteArray(1, 4) + "Caf\xE9") +
        cell2(0x0003, 0, 1, f64(12.5)) + cell2(0x0002, 0, 3, w16(65535)) + cell2(0x0003, 1, 0, f64(12.5)) +
        cell2(0x0006, 1, 1, f64(7.5) + QByteArray(2, 0)) + cell2(0x0006, 1, 2, textResult + QByteArray(2, 0)) +
        rec(0x0007, QByteArray(1, 3) + "abc") + cell2(0x0006, 1, 3, trueResult + QByteArray(2, 0)) +
        cell2(0x0006, 2, 0, errorResult + QByteArray(2, 0)) + cell2(0x0005, 2, 1, QByteArray("\x00\x00", 2)) +
        cell2(0x0005, 2, 2, QByteArray("\x2A\x01", 2)) + cell2(0x0001, 3, 3, {}) + rec(0x000A, {});

    // The packed values must read as numbers: 99213 with flag bits 2 gives 99213, and 1250 with
    // flag bits 3 gives 12.5.
    const std::vector<TableCell> want = {
        {0, 0, TableCell::Text, "", "Café"}, {0, 1, TableCell::Text, "", 12.5},  {0, 3, TableCell::Text, "", 99213.0},
        {1, 0, TableCell::Text, "", 12.5},   {1, 1, TableCell::Text, "", 7.5},   {1, 2, TableCell::Text, "", "abc"},
        {1, 3, TableCell::Text, "", true},   {2, 1, TableCell::Text, "", false},
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        double wholeNumber;
    };
    for (const Case& c : {Case{"biff2", biff2, 65535}, Case{"biff3", biff34(0x0209, 0x0206), 99213},
                          Case{"biff4", biff34(0x0409, 0x0406), 99213}}) {
        SCOPED_TRACE(c.name);
        std::vector<TableCell> cells = want;
        // Entry 2 is the cell at row 0, column 3, which holds the whole number. Its value depends
        // on the version.
        cells[2].expected = c.wholeNumber;
        const Workbook book = jet::readWorkbook(write(QString(c.name) + ".xls", c.bytes));
        ASSERT_EQ(book.sheets.size(), 1u);
        EXPECT_EQ(book.active, 0);
        // A worksheet stores no name of its own, so its sheet is named after the file, for example
        // "biff3".
        EXPECT_EQ(book.sheets[0].name, c.name);
        expectTable(book.sheets[0], cells);
    }
}

// A BIFF8 stream made by hand: a shared text whose characters run on into a CONTINUE record, where the
// new flags byte switches from 8-bit to 16-bit characters, then one whose formatting runs cross over.
TEST_F(XlsRead, SharedTextsGoOnInContinueRecordsWithTheirOwnFlags)
{
    const QByteArray bof = rec(0x0809, w16(0x0600) + w16(0x0005) + QByteArray(12, 0));
    const QByteArray sheetBof = rec(0x0809, w16(0x0600) + w16(0x0010) + QByteArray(12, 0));
    // The first text declares 6 characters but its record holds only "abc". The other three follow
    // the first CONTINUE record's own flags byte, at two bytes each. The second text, "xy", has a
    // formatting run whose bytes are split between the two CONTINUE records. It must still read as
    // plain "xy", and "z" must follow it intact.
    const QByteArray sst = rec(0x00FC, w32(3) + w32(3) + w16(6) + QByteArray(1, 0) + "abc")            // "abc" then ...
                           + rec(0x003C, QByteArray(1, 1) + QByteArray("\x3A\x04\x3B\x04\x3C\x04", 6)  // ... "лмн" wide
                                             + w16(2) + QByteArray(1, 0x08) + w16(1) + "xy" + QByteArray(2, 0)) +
                           rec(0x003C, QByteArray(2, 0) + w16(1) + QByteArray(1, 0) + "z");
    const QByteArray name = QByteArray(1, 4) + QByteArray(1, 0) + "fees";
    QByteArray globals = bof + rec(0x0042, w16(1200)) + rec(0x003D, QByteArray(18, 0)) + sst;
    // This copy with offset 0 is built only to measure the record's size, which the real one
    // shares.
    const QByteArray bound = rec(0x0085, w32(0) + w16(0) + name);
    // The sheet's BOF follows the globals, the sheet record and the 4-byte empty end record. That
    // sum is the offset written into the real record.
    const qsizetype sheetAt = globals.size() + bound.size() + 4;
    globals += rec(0x0085, w32(quint32(sheetAt)) + w16(0) + name) + rec(0x000A, {});
    auto sstCell = [&](int row, quint32 index) { return rec(0x00FD, w16(row) + w16(0) + w16(15) + w32(index)); };
    const QByteArray stream = globals + sheetBof + sstCell(0, 0) + sstCell(1, 1) + sstCell(2, 2) + rec(0x000A, {});

    const Workbook book = jet::readWorkbook(write("sst.xls", stream));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "fees");
    expectTable(book.sheets[0], {{0, 0, TableCell::Text, "", QStringLiteral("abc\u043A\u043B\u043C")},
                                 {1, 0, TableCell::Text, "", "xy"},
                                 {2, 0, TableCell::Text, "", "z"}});
}

TEST_F(XlsRead, RefusesWhatItCannotReadAndSaysWhy)
{
    const QByteArray biff4 = rec(0x0409, w16(0x0400) + w16(0x0010) + w16(0)) + rec(0x0042, w16(1252)) +
                             rec(0x0203, w16(0) + w16(0) + w16(15) + f64(1)) + rec(0x000A, {});
    // The failures are checked from the outside in: an empty file, a file that is not a workbook
    // at all, and a workbook that declares encryption.
    expectRefused(write("empty.xls", {}), "empty");
    expectRefused(write("text.xls", "CPT,FEE\r\n00100,12.5\r\n"), "not an Excel file");
    expectRefused(write("encrypted4.xls", biff4.left(10) + rec(0x002F, w16(0)) + biff4.mid(10)), "encrypted");
    // Cutting 6 bytes drops the empty end record and the tail of the number record. Cutting 4
    // drops only the end record. Both must be refused.
    expectRefused(write("cut4.xls", biff4.left(biff4.size() - 6)), "damaged or incomplete");
    expectRefused(write("noend4.xls", biff4.left(biff4.size() - 4)), "damaged or incomplete");
    try {
        jet::readWorkbook(path("absent.xls"));
        ADD_FAILURE();
    } catch (const dao::Error& e) {
        // A missing file is reported through the error number rather than through a reason in the
        // text.
        EXPECT_EQ(e.number, dao::errFileNotFound);
    }

    REQUIRE_TOOL(oracle::Tool::SheetJS);
    sheetjs(
        "const wb = XLSX.utils.book_new();\n"
        "XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet([['CPT', 'FEE'], ['00100', 12.5]]), 'fees');\n"
        "XLSX.writeFile(wb, 'fees.xlsx');\n"
        "XLSX.writeFile(wb, 'fees.xls', {bookType: 'biff8'});\n");
    QFile::rename(path("fees.xlsx"), path("renamed.xls"));
    // An .xlsx file under an .xls name is refused with a message that mentions .xlsx.
    expectRefused(path("renamed.xls"), ".xlsx");
    const QByteArray book = readAll(path("fees.xls"));
    ASSERT_NO_THROW(jet::readWorkbook(path("fees.xls")));
    expectRefused(write("half.xls", book.left(book.size() / 2)), "damaged or incomplete");
    // The code page record turned into a password record: the rest of the workbook would be encrypted.
    QByteArray locked = book;
    const qsizetype at = locked.indexOf(QByteArray("\x42\x00\x02\x00\xB0\x04", 6));
    ASSERT_GT(at, 0);
    // Changing the first byte to 0x2F gives the record id used for the encrypted case above, so
    // the workbook must now be refused as encrypted.
    locked[at] = 0x2F;
    expectRefused(write("locked.xls", locked), "encrypted");
}

// A damaged record far out: refused before the sheet is built, so that neither the reader nor the copy holds
// rows and columns of empty cells that the file does not have.
TEST_F(XlsRead, SheetsRunningPastTheirLimitsOrTheirFileAreRefused)
{
    auto biff4 = [](const QByteArray& records) {
        return rec(0x0409, w16(0x0400) + w16(0x0010) + w16(0)) + rec(0x0042, w16(1252)) +
               rec(0x0203, w16(0) + w16(0) + w16(15) + f64(1)) + records + rec(0x000A, {});
    };
    // A number cell at the given row and column of a BIFF4 sheet.
    auto number4 = [](int row, int col) { return rec(0x0203, w16(row) + w16(col) + w16(15) + f64(2)); };
    // A dimensions record whose row and column ends are one past the last used, as the far.xls
    // case below shows.
    auto dimensions4 = [](int rowEnd, int colEnd) {
        return rec(0x0200, w16(0) + w16(rowEnd) + w16(0) + w16(colEnd) + w16(0));
    };
    // A BIFF8 workbook of one sheet holding `cells`.
    auto biff8 = [](const QByteArray& cells) {
        const QByteArray name = QByteArray(1, 4) + QByteArray(1, 0) + "fees";
        QByteArray globals = rec(0x0809, w16(0x0600) + w16(0x0005) + QByteArray(12, 0));
        const qsizetype sheetAt = globals.size() + rec(0x0085, w32(0) + w16(0) + name).size() + 4;
        globals += rec(0x0085, w32(quint32(sheetAt)) + w16(0) + name) + rec(0x000A, {});
        return globals + rec(0x0809, w16(0x0600) + w16(0x0010) + QByteArray(12, 0)) + cells + rec(0x000A, {});
    };
    auto number8 = [](int row, int col) { return rec(0x0203, w16(row) + w16(col) + w16(15) + f64(2)); };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // "multiple cells" starts at column 254 and holds three values, so it ends at column 256, one
    // past column IV, which is index 255. "far corner" stays within the limits but names more
    // cells than so short a file can back.
    const Case cases[] = {
        {"row past 16384", biff4(number4(16384, 0)), "past row 16384"},
        {"far corner of a small file", biff4(number4(16000, 200)), "more than a file of its size holds"},
        {"dimensions past the rows", biff4(dimensions4(20000, 2)), "dimensions run past row 16384"},
        {"dimensions past column IV", biff4(dimensions4(2, 300)), "dimensions run past column IV"},
        {"multiple cells past column IV",
         biff4(rec(0x00BD, w16(1) + w16(254) + w16(15) + w32(2) + w16(15) + w32(2) + w16(15) + w32(2) + w16(256))),
         "past column IV"},
        {"biff8 far corner", biff8(number8(0, 0) + number8(65535, 255)), "more than a file of its size holds"},
        {"biff8 dimensions", biff8(rec(0x0200, w32(0) + w32(70000) + w16(0) + w16(3) + w16(0))),
         "dimensions run past row 65536"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(write(QString(c.name).replace(' ', '_') + ".xls", c.bytes), c.reason);
    }
    // Within the limits and the file's size, far cells read.
    const Workbook book = jet::readWorkbook(write("far.xls", biff4(dimensions4(101, 11) + number4(100, 10))));
    ASSERT_EQ(book.sheets[0].rows.size(), 101u);
    EXPECT_EQ(book.sheets[0].columns, 11);
    EXPECT_EQ(book.sheets[0].rows[100][10], dao::Variant(2.0));
    // A single column reaching row 10,000 of a BIFF8 sheet is accepted and gives 10,001 rows.
    const Workbook eight = jet::readWorkbook(write("far8.xls", biff8(number8(0, 0) + number8(10000, 0))));
    EXPECT_EQ(eight.sheets[0].rows.size(), 10001u);
}

// Every cut of a workbook and bytes changed at random either read or fail with dao::Error: no crash, no hang,
// no other exception (the sanitizer build checks the memory accesses).
TEST_F(XlsRead, DamagedBytesFailWithAnErrorAndNothingWorse)
{
    REQUIRE_TOOL(oracle::Tool::SheetJS);
    sheetjs(
        QStringLiteral("const wb = XLSX.utils.book_new();\n"
                       "XLSX.utils.book_append_sheet(wb, %1, 'fees');\n"
                       "XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet([['other']]), 'Sheet1');\n"
                       "for (const t of ['biff2', 'biff5', 'biff8']) XLSX.writeFile(wb, t + '.xls', {bookType: t});\n")
            .arg(sheetjsSheet(asciiTable())));
    // The fixed seed makes every run apply the same damage, so a failure can be reproduced.
    std::mt19937 random(38);
    for (const char* version : {"biff2", "biff5", "biff8"}) {
        SCOPED_TRACE(version);
        const QByteArray book = readAll(path(QString(version) + ".xls"));
        ASSERT_FALSE(book.isEmpty());
        int refused = 0;
        auto attempt = [&](const QByteArray& bytes) {
            try {
                // The bytes are read under a made-up name, which appears only in the error
                // message.
                jet::readWorkbookBytes(bytes, "damaged.xls");
            } catch (const dao::Error& e) {
                EXPECT_TRUE(e.description.startsWith("Cannot read the workbook 'damaged.xls': "))
                    << e.description.toStdString();
                ++refused;
            }
        };
        for (qsizetype cut = 0; cut < book.size(); cut += 5)
            attempt(book.left(cut));
        // The cuts fall at 0, 5, 10 and so on, below the full size. For a file of 1,003 bytes that
        // makes 201 cuts, equal to (1003 + 4) / 5, and every one of them must be refused.
        EXPECT_EQ(refused, (book.size() + 4) / 5);  // a workbook cut anywhere is refused
        for (int i = 0; i < 40; ++i) {
            QByteArray changed = book;
            // Each trial overwrites four random positions. The result may either read or throw,
            // but only a dao::Error with the expected prefix is allowed.
            for (int k = 0; k < 4; ++k)
                changed[qsizetype(random() % quint32(changed.size()))] = char(random());
            attempt(changed);
        }
    }
}

// "Excel 4.0;" on a workbook: the table "name$" is the sheet of that name, whatever its case; a worksheet of
// Excel 2.x to 4.0 has one sheet, which any name reads.
TEST_F(XlsRead, ExcelTablesAreTheSheetsOfAWorkbookByName)
{
    const QByteArray biff4 = rec(0x0409, w16(0x0400) + w16(0x0010) + w16(0)) + rec(0x0042, w16(1252)) +
                             rec(0x0204, w16(0) + w16(0) + w16(15) + w16(3) + "CPT") +
                             rec(0x0204, w16(1) + w16(0) + w16(15) + w16(5) + "00100") + rec(0x000A, {});
    // The worksheet has no sheet called "fees", yet "fees$" reads its only sheet. The first row
    // gives the column names and the rows after it give the data.
    const drivers::Table sheet = drivers::read("Excel 4.0;", write("worksheet.xls", biff4), "fees$");
    EXPECT_EQ(sheet.names, QStringList{"CPT"});
    EXPECT_TRUE(drivers::sameCells({{"00100"}}, sheet.rows));

    REQUIRE_TOOL(oracle::Tool::Ssconvert);
    write("source.gnumeric", gnumericWorkbook(feesTable()));
    ssconvert({"-T", "Gnumeric_Excel:excel_biff8", "source.gnumeric", "book.xls"});
    for (const char* name : {"fees$", "FEES$"}) {
        SCOPED_TRACE(name);
        const drivers::Table fees = drivers::read("Excel 4.0;", path("book.xls"), name);
        // The header row of feesTable provides the 7 column names. The three data rows follow it.
        ASSERT_EQ(fees.names.size(), 7);
        EXPECT_EQ(fees.names[0], "CPT");
        EXPECT_EQ(fees.names[2], "FEE");
        ASSERT_EQ(fees.rows.size(), 3u);
        EXPECT_EQ(fees.rows[0][0], dao::Variant("00100"));
        EXPECT_EQ(fees.rows[0][3], dao::Variant(25.0));
        EXPECT_EQ(fees.rows[1][5], dao::Variant("Café"));
    }
    const drivers::Table other = drivers::read("Excel 4.0;", path("book.xls"), "Sheet1$");
    EXPECT_EQ(other.names, QStringList{"other"});
    platform::DataControl dc;
    // "other" is a cell value, not a sheet name, so opening "other$" must throw.
    EXPECT_THROW(drivers::open(dc, "Excel 4.0;", path("book.xls"), "other$"), dao::Error);
}

// A compound file made by hand around a workbook stream: sectors of 512 or 4,096 bytes, the stream's chain
// running backwards through the file after `gap` free sectors, and as many allocation sectors as asked, those
// past the header's 109 listed in DIFAT sectors.
QByteArray compoundFile(const QByteArray& stream, int sectorShift, int fatSectors, int gap)
{
    // size is the number of bytes per sector. perSector is the number of 32-bit allocation entries
    // one sector holds, which is 128 for 512-byte sectors.
    const int size = 1 << sectorShift, perSector = size / 4;
    // The number of sectors the stream needs, rounded up.
    const int n = int((stream.size() + size - 1) / size);
    // Each DIFAT sector lists perSector - 1 allocation sectors, and its last entry chains to the
    // next DIFAT sector. For 240 allocation sectors with 128 entries each, (240 - 109 + 126) / 127
    // gives 2 DIFAT sectors.
    const int difat = fatSectors > 109 ? (fatSectors - 109 + perSector - 2) / (perSector - 1) : 0;
    // The sector layout is: allocation sectors first, then the DIFAT sectors, one directory
    // sector, gap free sectors, and finally the stream's n sectors.
    const int dirAt = fatSectors + difat, firstData = dirAt + 1 + gap;
    // Stream sector k lies at the end of the data area counting backwards, so the chain runs from
    // high sector numbers to low ones.
    auto phys = [&](int k) { return quint32(firstData + n - 1 - k); };
    // The allocation table must have an entry for every sector the file uses.
    EXPECT_GE(fatSectors * perSector, firstData + n);
    std::vector<quint32> fat(size_t(fatSectors * perSector), 0xFFFFFFFF);
    for (int i = 0; i < fatSectors; ++i)
        fat[size_t(i)] = 0xFFFFFFFD;
    for (int i = 0; i < difat; ++i)
        fat[size_t(fatSectors + i)] = 0xFFFFFFFC;
    fat[size_t(dirAt)] = 0xFFFFFFFE;
    for (int k = 0; k < n; ++k)
        fat[phys(k)] = k + 1 < n ? phys(k + 1) : 0xFFFFFFFE;

    // The header holds the signature, minor version 0x3E, major version 3 or 4 to match the sector
    // size, the byte-order mark, the sector shift and mini sector shift 6. It then holds the
    // allocation sector count, the directory start, the 4,096-byte mini stream cutoff, an empty
    // mini FAT, and the DIFAT start and count.
    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, 0) + XlsFixture::w16(0x3E) +
                        XlsFixture::w16(sectorShift == 9 ? 3 : 4) + XlsFixture::w16(0xFFFE) +
                        XlsFixture::w16(quint16(sectorShift)) + XlsFixture::w16(6) + QByteArray(10, 0) +
                        XlsFixture::w32(quint32(fatSectors)) + XlsFixture::w32(quint32(dirAt)) + XlsFixture::w32(0) +
                        XlsFixture::w32(4096) + XlsFixture::w32(0xFFFFFFFE) + XlsFixture::w32(0) +
                        XlsFixture::w32(difat ? quint32(fatSectors) : 0xFFFFFFFE) + XlsFixture::w32(quint32(difat));
    // The header itself lists the first 109 allocation sectors. Any beyond that are found only
    // through the DIFAT sectors.
    for (int i = 0; i < 109; ++i)
        header += XlsFixture::w32(i < fatSectors ? quint32(i) : 0xFFFFFFFF);
    // The header fills a whole sector, so sector i starts at byte (i + 1) x size.
    QByteArray file = header + QByteArray(size - header.size(), 0);
    for (quint32 v : fat)
        file += XlsFixture::w32(v);
    for (int d = 0; d < difat; ++d) {
        for (int i = 0; i < perSector - 1; ++i) {
            const int fatIndex = 109 + d * (perSector - 1) + i;
            file += XlsFixture::w32(fatIndex < fatSectors ? quint32(fatIndex) : 0xFFFFFFFF);
        }
        // The last entry of each DIFAT sector points to the next DIFAT sector, or ends the chain.
        file += XlsFixture::w32(d + 1 < difat ? quint32(fatSectors + d + 1) : 0xFFFFFFFE);
    }
    // A 128-byte directory entry: the UTF-16 name padded to 64 bytes, its byte length including
    // the terminator, the type, colour 1, no siblings, the child, and the start sector and length
    // at offset 0x74.
    auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 length) {
        QByteArray e(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        e += QByteArray(64 - e.size(), 0) + XlsFixture::w16(quint16(name.size() * 2 + 2)) + char(type) + char(1) +
             XlsFixture::w32(0xFFFFFFFF) + XlsFixture::w32(0xFFFFFFFF) + XlsFixture::w32(child);
        return e + QByteArray(0x74 - e.size(), 0) + XlsFixture::w32(start) + XlsFixture::w32(length) + QByteArray(4, 0);
    };
    // The root has no mini stream, so its start is end-of-chain. Its child, entry 1, is the
    // Workbook stream, which begins at phys(0).
    QByteArray dir =
        entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry("Workbook", 2, 0xFFFFFFFF, phys(0), quint32(stream.size()));
    file += dir + QByteArray(size - dir.size(), 0) + QByteArray(qsizetype(gap) * size, 0);
    const QByteArray padded = stream + QByteArray(n * size - stream.size(), 0);
    // Sectors are written last-first so that their file positions match phys.
    for (int k = n - 1; k >= 0; --k)
        file += padded.mid(qsizetype(k) * size, size);
    return file;
}

TEST_F(XlsRead, CompoundFilesOfEitherSectorSizeAndLongAllocationTables)
{
    const QByteArray name = QByteArray(1, 4) + QByteArray(1, 0) + "fees";
    QByteArray globals = rec(0x0809, w16(0x0600) + w16(0x0005) + QByteArray(12, 0)) + rec(0x0042, w16(1200));
    // The sheet's BOF offset is the globals size plus 4 + 12 for the sheet record (its header, a
    // 4-byte offset, a 2-byte word and the 6-byte name) plus 4 for the end record.
    globals += rec(0x0085, w32(quint32(globals.size() + 4 + 12 + 4)) + w16(0) + name) + rec(0x000A, {});
    QByteArray stream = globals + rec(0x0809, w16(0x0600) + w16(0x0010) + QByteArray(12, 0));
    std::vector<TableCell> cells;
    for (int row = 0; row < 700; ++row) {
        stream += rec(0x0203, w16(row) + w16(1) + w16(15) + f64(row * 1.25));
        cells.push_back({row, 1, TableCell::Number, "", row * 1.25});
    }
    stream += rec(0x000A, {});
    // At over 12,288 bytes the stream is above the mini stream cutoff and spans several sectors
    // even when they are 4,096 bytes each.
    ASSERT_GT(stream.size(), 4096 * 3);

    struct Case {
        const char* what;
        int sectorShift, fatSectors, gap;
    };
    // In the last case the stream lies past sector 109 x 128, so its chain is found in the allocation
    // sectors that only the DIFAT sectors list.
    for (const Case& c : {Case{"512-byte sectors", 9, 1, 0}, Case{"4096-byte sectors", 12, 1, 0},
                          Case{"DIFAT sectors", 9, 240, 109 * 128}}) {
        SCOPED_TRACE(c.what);
        const QByteArray file = compoundFile(stream, c.sectorShift, c.fatSectors, c.gap);
        const Workbook book = jet::readWorkbook(write("book.xls", file));
        ASSERT_EQ(book.sheets.size(), 1u);
        EXPECT_EQ(book.sheets[0].name, "fees");
        expectTable(book.sheets[0], cells);
        // Because sectors are written backwards, the file's last bytes hold the start of the
        // stream. Dropping 512 of them leaves the chain pointing past the end of the file.
        expectRefused(write("cut.xls", file.left(file.size() - 512)), "damaged or incomplete");
    }
}

}  // namespace

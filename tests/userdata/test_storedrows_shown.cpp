// Every command that writes rows of the session shown leaves the main grid showing the stored values at once,
// on the code it stood on.
#include "ImportFixture.h"

#include "db/feequery.h"

#include <QTemporaryDir>

namespace {

using platform::forms;

class StoredRowsShown;

// A command run whole through its window, on a file that brings one value for the code.
struct WritingCommand {
    const char* name;
    const char* column;  // the session's column the file brings
    dao::Variant brought;
    void (*run)(StoredRowsShown& t);
};

void PrintTo(const WritingCommand& c, std::ostream* os)
{
    *os << c.name;
}

// The started program on its first session, the grid on a code that is not its first row.
class StoredRowsShown : public ImportWindows, public ::testing::WithParamInterface<WritingCommand> {
public:
    using ImportWindows::applyPriorYearTagList;
    using ImportWindows::carryOverPriorYear;
    using ImportWindows::chooseFirstTable;
    using ImportWindows::importFrom;
    using ImportWindows::load;
    using ImportWindows::main;
    using ImportWindows::path;
    using ImportWindows::priorYearFile;
    using ImportWindows::seam;
    using ImportWindows::tagListFile;
    using ImportWindows::valueFile;
    using ImportWindows::write;

    void SetUp() override
    {
        ImportWindows::SetUp();
        code = sessionCode(3);
        ASSERT_FALSE(code.isEmpty());
        resetValues(code);
        main().Data1.Refresh();
        goToCode(main(), code);
    }
    void TearDown() override
    {
        closeOtherWindows();
        platform::SetBusyCursor(0);
        ImportWindows::TearDown();
    }
    // An Access file of the files folder of one table whose columns are CPT and `column`, holding the code.
    QString valueFile(const QString& table, const QString& column, double value)
    {
        const QString file = path(table + ".mdb");
        ImportWindows::valueFile(file, table, column, code, value);
        return file;
    }
    QString shownCode() { return main().Data1.Recordset().Fields(db::feecol::CodeMod).Value().toString(); }
    QString shownCell(const char* column)
    {
        dao::Recordset& rs = main().Data1.Recordset();
        int col = 0;
        while (col < rs.FieldCount() && rs.Fields(col).Name().compare(QLatin1String(column), Qt::CaseInsensitive) != 0)
            ++col;
        return main().dbg->cellText(int(rs.AbsolutePosition()), col);
    }

    QString code;
};

const WritingCommand kWritingCommands[] = {
    {"PriorYearCarryOver", "S1", 42.5,
     [](StoredRowsShown& t) {
         const QString file = t.path("kelva.mdb");
         StoredRowsShown::priorYearFile(file, t.code);
         t.carryOverPriorYear(file);
     }},
    {"ScheduleImport", "S1", 42.5,
     [](StoredRowsShown& t) {
         const QString file = t.valueFile("Fees", "S1", 42.5);
         t.seam.answerMsgBox(vbOK);  // the note
         t.seam.answerFileDialog(file);
         t.chooseFirstTable();
         t.seam.expectMsgBox("File Imported Successfully", vbOKOnly);
         t.main().mnufile(0)->trigger();
     }},
    {"ScheduleImportCommaDelimited", "S1", 42.5,
     [](StoredRowsShown& t) {
         t.write("fees.csv", "CPT,S1\r\n" + t.code.toLatin1() + ",42.5\r\n");
         t.seam.answerMsgBox(vbOK);  // the note
         t.seam.answerFileDialog(t.path("fees.csv"));
         t.seam.expectMsgBox("File imported successfully", vbOKOnly);
         t.main().mnufile(0)->trigger();
     }},
    {"FrequencyImport", "Freq1", 3.0,
     [](StoredRowsShown& t) {
         const QString file = t.valueFile("Visits", "Freq1", 3);
         t.seam.answerMsgBox(vbOK);  // the note
         t.seam.answerFileDialog(file);
         t.chooseFirstTable();
         t.seam.expectMsgBox("File Imported Successfully", vbOKOnly);
         t.main().mnufile(1)->trigger();
     }},
    {"FeeManagerImport", "S1", 42.5,
     [](StoredRowsShown& t) {
         const QString file = t.valueFile("Fees", "S1", 42.5);
         t.load<frmImport>();
         t.chooseFirstTable();
         t.seam.expectMsgBox("File Imported Successfully", vbOKOnly);
         t.importFrom(file);
     }},
    {"TagListApply", "Tag", QStringLiteral("+"),
     [](StoredRowsShown& t) {
         const QString file = t.path("taglist.mdb");
         StoredRowsShown::tagListFile(file, t.code);
         t.applyPriorYearTagList(file);
     }},
};

TEST_P(StoredRowsShown, TheGridShowsTheStoredValueOnTheSameCodeAtOnce)
{
    const WritingCommand& c = GetParam();
    ASSERT_EQ(shownCode(), code);
    const QString before = shownCell(c.column);
    GetParam().run(*this);
    seam.verifyNothingLeft();
    const dao::Variant stored = g().MainDb.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE CODEMOD = ?").arg(c.column, dao::quoteIdentifier(g().CurSesTab)),
        {code});
    ASSERT_EQ(stored.toString(), c.brought.toString());
    EXPECT_EQ(shownCode(), code);
    EXPECT_EQ(main().Data1.Recordset()[c.column].Value().toString(), c.brought.toString());
    EXPECT_NE(shownCell(c.column), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, StoredRowsShown, ::testing::ValuesIn(kWritingCommands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

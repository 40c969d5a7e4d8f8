#include "FullDisk.h"
#include "TwoCodeSessionFixture.h"

#include "export/zuzizavoz/FeeScheduleWizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A failed export as the user reads it: the message names the file chosen in the save dialog (never the
// staged file written beside it), says why, and no staged file is left in the folder.

enum class ExportWindow { Session, Predefined, Zuzizavoz, Wlt };
enum class WriteFault { FullDisk, NearlyFullDisk, UnwritableFolder, TooManyRows };

struct FailedExportCase {
    const char* name;
    ExportWindow window;
    int option;  // the session export's column choice, the predefined layout, the fee wizards' schedule
    const char* file;
    WriteFault fault;
};

class FailedExportTest : public PredefinedFixture, public ::testing::WithParamInterface<FailedExportCase> {
protected:
    // Runs the case's export to `path`, answering its failure messages; the messages it showed.
    QStringList runExport(const QString& path)
    {
        const FailedExportCase& c = GetParam();
        const qsizetype before = seam.messages().size();
        seam.answerFileDialog(path);
        // A folder that takes no new file is refused before the run starts: its message stands alone.
        const bool refused = c.fault == WriteFault::UnwritableFolder;
        switch (c.window) {
        case ExportWindow::Session: {
            frmExportInfo& w = load<frmExportInfo>();
            platform::setOptionValue(w.Option2(c.option), true);
            seam.answerMsgBox(vbOK);
            if (!refused)
                seam.answerMsgBox(vbOK);
            pressContinue(w);
            break;
        }
        case ExportWindow::Predefined: {
            frmPredefinedExport& w = open(c.option);
            seam.answerMsgBox(vbOK);
            if (!refused)
                seam.answerMsgBox(vbOK);
            w.Command1(2)->click();
            break;
        }
        case ExportWindow::Zuzizavoz: {
            frmExportELIG& w = load<frmExportELIG>();
            platform::setOptionValue(w.Option1(c.option), true);
            seam.answerMsgBox(vbOK);
            w.Command1(1)->click();
            break;
        }
        case ExportWindow::Wlt: {
            frmExportWLT& w = load<frmExportWLT>();
            platform::setOptionValue(w.Option1(c.option), true);
            seam.answerMsgBox(vbOK);
            w.Command1(1)->click();
            break;
        }
        }
        settle();
        return seam.messages().mid(before);
    }
    static QStringList stagedFiles(const QString& folder)
    {
        return QDir(folder).entryList({"*~*"}, QDir::Files | QDir::Hidden);
    }
};

TEST_P(FailedExportTest, MessageNamesTheChosenFileAndTheCauseAndNoStagedFileStays)
{
    const FailedExportCase& c = GetParam();
    setCount(1234);
    setNames("S3NAME = 'Third'");
    std::optional<FullDisk> disk;
    QString path;
    QString cause;
    const QByteArray old = "the file that was there\r\n";
    switch (c.fault) {
    case WriteFault::FullDisk:
        disk.emplace();
        disk->put(c.file, old);
        disk->fill();
        path = disk->file(c.file);
        // Where no file system of its own can be mounted, the folder is read-only instead.
        cause =
            disk->mounted() ? "Not enough space on disk to write '" + path + "'." : "Path/File access error: '" + path;
        break;
    case WriteFault::NearlyFullDisk:
        // Rows enough that the file outgrows the room left: a write is cut short, and the next one fails.
        db().Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO " +
                     table + " (CODEMOD, CPT, DESC, S1, S3) SELECT printf('A%05d', i), printf('A%05d', i), " +
                     "'a description of some length', i, i FROM n");
        disk.emplace();
        disk->put(c.file, old);
        disk->leave(16 * 1024);
        path = disk->file(c.file);
        cause =
            disk->mounted() ? "Not enough space on disk to write '" + path + "'." : "Path/File access error: '" + path;
        break;
    case WriteFault::UnwritableFolder:
        path = QDir("/proc").filePath(c.file);
        cause = "Path/File access error: '" + path + "' (no file can be made in the folder '/proc': ";
        break;
    case WriteFault::TooManyRows:
        db().Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 16382) INSERT INTO " +
                     table + " (CODEMOD, CPT, S1) SELECT printf('A%05d', i), printf('A%05d', i), i FROM n");
        path = target(c.file);
        cause = "'" + path + "' holds at most 16383 records: no more can be added.";
        break;
    }

    const QStringList shown = runExport(path);
    ASSERT_FALSE(shown.isEmpty());
    const QString said = shown.join('\n');
    EXPECT_TRUE(said.contains(cause)) << qPrintable(said);
    EXPECT_FALSE(said.contains('~')) << qPrintable(said);
    EXPECT_FALSE(said.contains("Unknown error")) << qPrintable(said);
    // The WLT export spends its number before it writes.
    if (c.window != ExportWindow::Wlt) {
        EXPECT_EQ(count(), 1234);
    }

    const QString folder = QFileInfo(path).absolutePath();
    EXPECT_EQ(stagedFiles(folder), QStringList());
    if (disk) {
        EXPECT_EQ(bytes(path), old);
        EXPECT_EQ(disk->files(), QStringList{c.file});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedExportTest,
    ::testing::Values(
        FailedExportCase{"SessionSheetOnAFullDisk", ExportWindow::Session, 0, "old.xls", WriteFault::FullDisk},
        FailedExportCase{"SessionTextOnAFullDisk", ExportWindow::Session, 1, "old.csv", WriteFault::FullDisk},
        FailedExportCase{"SessionDbaseOnAFullDisk", ExportWindow::Session, 0, "old.dbf", WriteFault::FullDisk},
        FailedExportCase{"LayoutSheetOnAFullDisk", ExportWindow::Predefined, 1, "old.xls", WriteFault::FullDisk},
        FailedExportCase{"LayoutTextOnAFullDisk", ExportWindow::Predefined, 0, "old.csv", WriteFault::FullDisk},
        FailedExportCase{"ZuzizavozOnAFullDisk", ExportWindow::Zuzizavoz, 0, "old.xls", WriteFault::FullDisk},
        FailedExportCase{"WltOnAFullDisk", ExportWindow::Wlt, 0, "old.txt", WriteFault::FullDisk},
        FailedExportCase{"SessionSheetOnANearlyFullDisk", ExportWindow::Session, 0, "old.xls",
                         WriteFault::NearlyFullDisk},
        FailedExportCase{"SessionTextOnANearlyFullDisk", ExportWindow::Session, 1, "old.csv",
                         WriteFault::NearlyFullDisk},
        FailedExportCase{"SessionDbaseOnANearlyFullDisk", ExportWindow::Session, 0, "old.dbf",
                         WriteFault::NearlyFullDisk},
        FailedExportCase{"WltOnANearlyFullDisk", ExportWindow::Wlt, 0, "old.txt", WriteFault::NearlyFullDisk},
        FailedExportCase{"SessionSheetInAFolderNoFileCanBeMadeIn", ExportWindow::Session, 0, "kelva.xls",
                         WriteFault::UnwritableFolder},
        FailedExportCase{"SessionTextInAFolderNoFileCanBeMadeIn", ExportWindow::Session, 1, "kelva.csv",
                         WriteFault::UnwritableFolder},
        FailedExportCase{"LayoutSheetInAFolderNoFileCanBeMadeIn", ExportWindow::Predefined, 1, "kelva.xls",
                         WriteFault::UnwritableFolder},
        FailedExportCase{"ZuzizavozInAFolderNoFileCanBeMadeIn", ExportWindow::Zuzizavoz, 0, "kelva.xls",
                         WriteFault::UnwritableFolder},
        FailedExportCase{"WltInAFolderNoFileCanBeMadeIn", ExportWindow::Wlt, 0, "kelva.txt",
                         WriteFault::UnwritableFolder},
        FailedExportCase{"ZuzizavozPastTheSheetsLastRow", ExportWindow::Zuzizavoz, 0, "zz_s5.xls",
                         WriteFault::TooManyRows},
        FailedExportCase{"LayoutTwoPastTheSheetsLastRow", ExportWindow::Predefined, 1, "zz_s5.xls",
                         WriteFault::TooManyRows}),
    [](const auto& info) { return std::string(info.param.name); });

// A name of no type the export writes: the export names the chosen file and the types it writes, after the
// step text where it shows one, and writes nothing.
struct UnwrittenTypeCase {
    const char* name;
    ExportWindow window;
    int option;  // as in FailedExportCase
    const char* file;
};

class UnwrittenTypeTest : public PredefinedFixture, public ::testing::WithParamInterface<UnwrittenTypeCase> {};

TEST_P(UnwrittenTypeTest, MessageNamesTheFileAndTheTypesWrittenAndNothingIsWritten)
{
    const UnwrittenTypeCase& c = GetParam();
    setCount(1234);
    setNames("S3NAME = 'Third'");
    const QString path = target(c.file);
    const QString said =
        "'" + path + "' does not end in a file type this export writes.  Please pick a name ending in ";
    const QString threeTypes = said + ".xls (Excel 4.0), .mdb (Access) or .csv (Comma Delimited Text).";
    seam.answerFileDialog(path);
    switch (c.window) {
    case ExportWindow::Session: {
        frmExportInfo& w = load<frmExportInfo>();
        platform::setOptionValue(w.Option2(c.option), true);
        seam.expectMsgBox("Error creating file", vbOKOnly);
        seam.expectMsgBox(threeTypes, vbOKOnly);
        pressContinue(w);
        EXPECT_TRUE(forms().isLoaded<frmExportInfo>());
        break;
    }
    case ExportWindow::Predefined: {
        frmPredefinedExport& w = open(c.option);
        seam.expectMsgBox("Error creating file", vbOKOnly);
        seam.expectMsgBox(threeTypes, vbOKOnly);
        w.Command1(2)->click();
        EXPECT_TRUE(forms().isLoaded<frmPredefinedExport>());
        break;
    }
    case ExportWindow::Zuzizavoz: {
        frmExportELIG& w = load<frmExportELIG>();
        platform::setOptionValue(w.Option1(c.option), true);
        seam.expectMsgBox("Error creating file- " + said + ".xls (Excel 4.0).", vbOKOnly);
        w.Command1(1)->click();
        EXPECT_TRUE(forms().isLoaded<frmExportELIG>());
        break;
    }
    case ExportWindow::Wlt:
        FAIL() << "the WLT export writes a text file of any name";
    }
    settle();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(count(), 1234);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwrittenTypeTest,
    ::testing::Values(UnwrittenTypeCase{"SessionTheProposedName", ExportWindow::Session, 0, "morvex234"},
                      UnwrittenTypeCase{"SessionDisplayedColumnsText", ExportWindow::Session, 1, "notes.txt"},
                      UnwrittenTypeCase{"SessionNewerWorkbook", ExportWindow::Session, 0, "fees.xlsx"},
                      UnwrittenTypeCase{"LayoutTheProposedName", ExportWindow::Predefined, 0, "morvex234"},
                      UnwrittenTypeCase{"LayoutDbase", ExportWindow::Predefined, 2, "fees.dbf"},
                      UnwrittenTypeCase{"ZuzizavozTheProposedName", ExportWindow::Zuzizavoz, 0, "elleg234"},
                      UnwrittenTypeCase{"ZuzizavozText", ExportWindow::Zuzizavoz, 2, "fees.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

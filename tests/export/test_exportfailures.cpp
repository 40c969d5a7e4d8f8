#include "FullDisk.h"
#include "TwoCodeSessionFixture.h"

#include "export/zuzizavoz/FeeScheduleWizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A failed export as the user reads it: the message names the file chosen in the save dialog (never the
// passing file written beside it), says why, and no passing file is left in the folder.

enum class ExportWindow { Session, Predefined, Zuzizavoz, Wlt };
enum class WriteFault { FullDisk, UnwritableFolder, TooManyRows };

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
        switch (c.window) {
        case ExportWindow::Session: {
            frmExportInfo& w = load<frmExportInfo>();
            platform::setOptionValue(w.Option2(c.option), true);
            seam.answerMsgBox(vbOK);
            seam.answerMsgBox(vbOK);
            pressContinue(w);
            break;
        }
        case ExportWindow::Predefined: {
            frmPredefinedExport& w = open(c.option);
            seam.answerMsgBox(vbOK);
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
    static QStringList passingFiles(const QString& folder)
    {
        return QDir(folder).entryList({"*~*"}, QDir::Files | QDir::Hidden);
    }
};

TEST_P(FailedExportTest, MessageNamesTheChosenFileAndTheCauseAndNoPassingFileStays)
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
    case WriteFault::UnwritableFolder:
        path = QDir("/proc").filePath(c.file);
        cause = "Path/File access error: '" + path + "'";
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
    EXPECT_EQ(passingFiles(folder), QStringList());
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

}  // namespace

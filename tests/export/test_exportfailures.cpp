#include "FullDisk.h"
#include "TwoCodeSessionFixture.h"

#include "export/session/frmExportInfo.h"
#include "export/zuzizavoz/FeeScheduleWizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace {

// A failed export as the user reads it: the message names the file chosen in the save dialog (never the
// staged file written beside it) and says why; from its first message on, nothing but what was there before
// is in the folder: the old file as it was, or no file of the chosen name.

enum class ExportWindow { Session, Predefined, Zuzizavoz, Wlt };
// TooManyRows: more rows than the file's format holds. FullDiskWhenNamingColumns: the rows fit; the Access
// file's renaming of its schedule columns does not.
// FullDiskPartWay: the Access file's rows outgrow the engine's cache on a nearly full disk, so that a row's
// write fails and the engine ends the transaction itself.
enum class WriteFault {
    FullDisk,
    NearlyFullDisk,
    FullDiskPartWay,
    FullDiskWhenNamingColumns,
    UnwritableFolder,
    TooManyRows
};

struct FailedExportCase {
    const char* name;
    ExportWindow window;
    int option;  // the session export's column choice, the predefined layout, the fee wizards' schedule
    const char* file;
    WriteFault fault;
};

class FailedExportTest : public PredefinedFixture, public ::testing::WithParamInterface<FailedExportCase> {
protected:
    // Runs the case's export to `path`, answering its failure messages, and `whileShown` at the first of
    // them; the messages it showed.
    QStringList runExport(const QString& path, const std::function<void()>& whileShown)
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
            // An Access file there is replaced only when the user says so.
            if (path.endsWith(".mdb") && QFileInfo::exists(path)) {
                seam.onMsgBox([](const QString&) {});
                seam.answerMsgBox(vbYes);
            }
            seam.onMsgBox([&](const QString&) { whileShown(); });
            seam.answerMsgBox(vbOK);
            if (!refused)
                seam.answerMsgBox(vbOK);
            pressContinue(w);
            break;
        }
        case ExportWindow::Predefined: {
            frmPredefinedExport& w = open(c.option);
            seam.onMsgBox([&](const QString&) { whileShown(); });
            seam.answerMsgBox(vbOK);
            if (!refused)
                seam.answerMsgBox(vbOK);
            w.Command1(2)->click();
            break;
        }
        case ExportWindow::Zuzizavoz: {
            frmExportELIG& w = load<frmExportELIG>();
            platform::setOptionValue(w.Option1(c.option), true);
            seam.onMsgBox([&](const QString&) { whileShown(); });
            seam.answerMsgBox(vbOK);
            w.Command1(1)->click();
            break;
        }
        case ExportWindow::Wlt: {
            frmExportWLT& w = load<frmExportWLT>();
            platform::setOptionValue(w.Option1(c.option), true);
            seam.onMsgBox([&](const QString&) { whileShown(); });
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
    void addRows(int n)
    {
        db().Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QString::number(n) +
                     ") INSERT INTO " + table + " (CODEMOD, CPT, DESC, S1, S3) SELECT printf('A%05d', i), " +
                     "printf('A%05d', i), 'a description of some length', i, i FROM n");
    }
    // The room the session's Access export needs to hold its rows but not to rename its schedule columns,
    // which copies them: measured on the same export where there is room.
    qint64 roomForRowsAlone()
    {
        const QString probe = target("probe.mdb");
        seam.answerFileDialog(probe);
        frmExportInfo& w = load<frmExportInfo>();
        platform::setOptionValue(w.Option2(0), true);
        seam.answerMsgBox(vbOK);
        pressContinue(w);
        settle();
        const qint64 renamed = QFileInfo(probe).size();
        const qint64 empty = QFileInfo(QDir(g().ProgramFolder).filePath("export.mdb")).size();
        QFile::remove(probe);
        // The renamed file holds the rows twice (the copy, and the pages the dropped table leaves free).
        return empty + (renamed - empty) * 3 / 4;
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
    const auto limitOf = [](const QString& name) { return name.endsWith(".xls") ? 16383 : 65535; };
    switch (c.fault) {
    case WriteFault::FullDisk:
        disk.emplace();
        REQUIRE_MOUNTED(*disk);
        disk->put(c.file, old);
        disk->fill();
        path = disk->file(c.file);
        cause = "Not enough space on disk to write '" + path + "'.";
        break;
    case WriteFault::NearlyFullDisk:
        // Rows enough that the file outgrows the room left: a write is cut short, and the next one fails.
        addRows(3000);
        disk.emplace();
        REQUIRE_MOUNTED(*disk);
        disk->put(c.file, old);
        disk->leave(16 * 1024);
        path = disk->file(c.file);
        cause = "Not enough space on disk to write '" + path + "'.";
        break;
    case WriteFault::FullDiskPartWay:
        addRows(30000);
        disk.emplace();
        REQUIRE_MOUNTED(*disk);
        disk->put(c.file, old);
        disk->leave(256 * 1024);
        path = disk->file(c.file);
        cause = "Not enough space on disk to write '" + path + "'.";
        break;
    case WriteFault::FullDiskWhenNamingColumns: {
        addRows(3000);
        const qint64 room = roomForRowsAlone();
        setCount(1234);
        disk.emplace();
        REQUIRE_MOUNTED(*disk);
        disk->put(c.file, old);
        disk->leave(room);
        path = disk->file(c.file);
        cause = "Not enough space on disk to write '" + path + "'.\nerror creating export file";
        break;
    }
    case WriteFault::UnwritableFolder:
        path = QDir("/proc").filePath(c.file);
        cause = "Path/File access error: '" + path + "' (no file can be made in the folder '/proc': ";
        break;
    case WriteFault::TooManyRows:
        // One more than the format holds, with the fixture's codes.
        db().Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     QString::number(limitOf(c.file) - 1) + ") INSERT INTO " + table +
                     " (CODEMOD, CPT, S1) SELECT printf('A%05d', i), printf('A%05d', i), i FROM n");
        path = target(c.file);
        cause = "'" + path + "' holds at most " + QString::number(limitOf(c.file)) + " records: no more can be added.";
        break;
    }

    // Nothing but what was there before is beside the chosen file while the first message is up, nor after.
    const QString folder = QFileInfo(path).absolutePath();
    const auto filesThere = [&] {
        return disk ? disk->files() : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    const QStringList before = filesThere();
    std::optional<QStringList> whileShown;
    const QStringList shown = runExport(path, [&] { whileShown = filesThere(); });
    ASSERT_FALSE(shown.isEmpty());
    const QString said = shown.join('\n');
    EXPECT_TRUE(said.contains(cause)) << qPrintable(said);
    EXPECT_FALSE(said.contains('~')) << qPrintable(said);
    EXPECT_FALSE(said.contains("Unknown error")) << qPrintable(said);
    // The WLT export spends its number before it writes, the session export's Access file before it names its
    // columns.
    if (c.window != ExportWindow::Wlt && c.fault != WriteFault::FullDiskWhenNamingColumns) {
        EXPECT_EQ(count(), 1234);
    }

    EXPECT_EQ(stagedFiles(folder), QStringList());
    // A folder that takes no new file is the system's own: nothing was made there.
    if (c.fault != WriteFault::UnwritableFolder) {
        ASSERT_TRUE(whileShown.has_value());
        EXPECT_EQ(*whileShown, before);
        EXPECT_EQ(filesThere(), before);
    }
    if (disk) {
        EXPECT_EQ(bytes(path), old);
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
        FailedExportCase{"SessionAccessOnAFullDisk", ExportWindow::Session, 0, "old.mdb", WriteFault::FullDisk},
        FailedExportCase{"SessionAccessOnANearlyFullDisk", ExportWindow::Session, 0, "old.mdb",
                         WriteFault::NearlyFullDisk},
        FailedExportCase{"SessionAccessOnADiskFullPartWay", ExportWindow::Session, 0, "old.mdb",
                         WriteFault::FullDiskPartWay},
        FailedExportCase{"SessionAccessNamingItsColumnsOnAFullDisk", ExportWindow::Session, 0, "old.mdb",
                         WriteFault::FullDiskWhenNamingColumns},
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
        FailedExportCase{"SessionSheetPastItsLastRow", ExportWindow::Session, 0, "zz_s5.xls", WriteFault::TooManyRows},
        FailedExportCase{"SessionLotusSheetPastItsLastRow", ExportWindow::Session, 0, "zz_s5.wk1",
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
    ::testing::Values(UnwrittenTypeCase{"SessionANumberAsItsType", ExportWindow::Session, 0, "morvex.234"},
                      UnwrittenTypeCase{"SessionDisplayedColumnsText", ExportWindow::Session, 1, "notes.txt"},
                      UnwrittenTypeCase{"SessionNewerWorkbook", ExportWindow::Session, 0, "fees.xlsx"},
                      UnwrittenTypeCase{"LayoutANumberAsItsType", ExportWindow::Predefined, 0, "morvex.234"},
                      UnwrittenTypeCase{"LayoutDbase", ExportWindow::Predefined, 2, "fees.dbf"},
                      UnwrittenTypeCase{"ZuzizavozANumberAsItsType", ExportWindow::Zuzizavoz, 0, "elleg.234"},
                      UnwrittenTypeCase{"ZuzizavozText", ExportWindow::Zuzizavoz, 2, "fees.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two windows' exports: the session export lets windows run while it writes its file, and meanwhile the layout
// export of the other window fails on a full disk. That failure gives up its own file before its messages, and
// only that: the session export goes on and completes.
TEST_F(PredefinedFixture, AnotherWindowsFailedExportLeavesTheExportThatLetItRun)
{
    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    disk.fill();
    frmPredefinedExport& layouts = open(0);
    frmExportInfo& session = load<frmExportInfo>();
    QStringList whileShown;
    seam.onDoEvents([&] {
        seam.answerFileDialog(disk.file("fees.xls"));
        seam.onMsgBox([&](const QString&) { whileShown = QDir(out.path()).entryList(QDir::Files | QDir::Hidden); });
        seam.answerMsgBox(vbOK);
        seam.answerMsgBox(vbOK);
        layouts.Command1(2)->click();
        seam.expectMsgBox("File exported successfully", vbOKOnly);
    });
    seam.answerFileDialog(target("fees.csv"));
    session.Command1(2)->click();
    settle();
    seam.verifyNothingLeft();
    ASSERT_EQ(whileShown.size(), 1) << qPrintable(whileShown.join(' '));
    EXPECT_TRUE(whileShown.front().startsWith("fees~")) << qPrintable(whileShown.front());
    EXPECT_TRUE(seam.messages().at(1).contains("Not enough space on disk")) << qPrintable(seam.messages().join('\n'));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"fees.csv"});
    EXPECT_GT(QFileInfo(target("fees.csv")).size(), 0);
    EXPECT_EQ(disk.files(), QStringList());
    EXPECT_TRUE(forms().isLoaded<frmPredefinedExport>());
}

}  // namespace

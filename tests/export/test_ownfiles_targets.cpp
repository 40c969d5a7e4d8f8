#include "TwoCodeSessionFixture.h"
#include "WritingCommands.h"

#include "main/frmMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace writingcommands;
using platform::forms;

// What no command may write, by the name a clerk types in the program folder.
const QStringList kOwnNames = {"kelva", "kelva.mdb", "kelva.mdb-wal", "kelva.mdb-shm", "kelva.mdb-journal",
                               ".kelva.lock", "export.mdb", "backup.mdb", "backupAllSess.mdb", "export.xls",
                               "export.dbf", "export.wk1", "exportpre1.xls", "exportpre2.xls", "exportpre3.xls",
                               "exportpre4.xls", "exportpre5.xls", "exportpre6.xls", "elleg.xls", "kvdis.txt",
                               // The backup set and the saved tag lists.
                               "backup/backupAllSess.mdb", "backup/DATA0001.mdb", "backup/taglist.mdb"};

QString ownFileMessage(const QString& path)
{
    return path + " is one of KELVA Morvex's own files and cannot be replaced.  Please choose another name.";
}

// The program folder as the build lays it out, the program among its files, the main database open as the
// program's, and the commands' windows reachable from the main window.
class OwnFilesAsTargets : public PredefinedFixture, public ::testing::WithParamInterface<Command> {
protected:
    void SetUp() override
    {
        PredefinedFixture::SetUp();
        setNames("S3NAME = 'Third'");  // the fee schedule wizards list every schedule's name
        QDir(folder.path()).mkpath("backup");
        for (const char* name :
             {"kelva", ".kelva.lock", "backup/backupAllSess.mdb", "backup/DATA0001.mdb", "backup/taglist.mdb"}) {
            QFile f(folder.file(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("the program's own ") + name);
        }
        ASSERT_TRUE(QFileInfo::exists(folder.file("kelva.mdb-wal")));
    }

    // Every entry of the program folder with what tells a change: the main database's files by inode and size
    // (only SQLite opens them; the shared-memory file changes as it is read), every other file by its bytes.
    QStringList folderState(bool journalSize = true) const
    {
        QStringList state;
        const QDir dir(folder.path());
        for (QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QFileInfo f(it.next());
            struct stat st {};
            EXPECT_EQ(::lstat(QFile::encodeName(f.filePath()).constData(), &st), 0);
            QString line = dir.relativeFilePath(f.filePath()) + " " + QString::number(st.st_ino);
            if (f.fileName().startsWith("kelva.mdb", Qt::CaseInsensitive)) {
                if (!f.fileName().endsWith("-shm") && (journalSize || !f.fileName().endsWith("-wal")))
                    line += " " + QString::number(st.st_size);
            } else if (f.isFile()) {
                QFile file(f.filePath());
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                line += " " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
            }
            state << line;
        }
        state.sort();
        return state;
    }
    // The export number, the sessions and the session's codes (a report keeps the choices it prints with).
    QStringList databaseRows()
    {
        dao::Database d = db();
        return testsupport::rowTexts(d, "SELECT ExportCnt FROM PARMS_CL") +
               testsupport::rowTexts(d, "SELECT * FROM SESSIONS") + testsupport::tableRows(d, table);
    }

    // The command run on `path`: the one message expected, nothing in the folder or the database changed,
    // the window still open.
    void refuses(const QString& path, const QString& message)
    {
        const Command& c = GetParam();
        const QStringList files = folderState(!c.storesChoicesFirst);
        const QStringList rows = databaseRows();
        answerUpToTheWrite(seam, c, path);
        seam.expectMsgBox(message, vbOKOnly);
        previewPrinted = false;
        c.run(seam);
        EXPECT_FALSE(previewPrinted);
        seam.verifyNothingLeft();
        EXPECT_EQ(folderState(!c.storesChoicesFirst), files) << qPrintable(path);
        EXPECT_EQ(databaseRows(), rows) << qPrintable(path);
        if (c.window) {
            EXPECT_NE(forms().loadedByName(c.window), nullptr) << qPrintable(path);
        }
        EXPECT_EQ(platform::busyCount(), 0) << qPrintable(path);
        if (platform::Form* w = c.window ? forms().loadedByName(c.window) : nullptr)
            w->Unload();
        settle();
    }
};

TEST_P(OwnFilesAsTargets, AreRefusedAndLeftAsTheyWere)
{
    const Command& c = GetParam();
    for (const QString& name : kOwnNames) {
        // The save dialog gives a name without a type its filter's: no own file is named so.
        if (!QFileInfo(name).fileName().contains('.'))
            continue;
        if (!c.types.isEmpty() && std::none_of(c.types.begin(), c.types.end(), [&](const QString& type) {
                return name.endsWith(type, Qt::CaseInsensitive);
            }))
            continue;
        const bool byCommand = c.commandRefuses && c.commandRefuses(name);
        refuses(folder.file(name), byCommand ? c.commandMessage : ownFileMessage(folder.file(name)));
    }
    // Through a link from another folder, to the journal of the open database and to the program.
    for (const QString& own : {QString("kelva.mdb-wal"), QString("kelva"), QString("backup/taglist.mdb")}) {
        const QString link = out.filePath(c.linkName);
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(folder.file(own)).constData(), QFile::encodeName(link).constData()), 0);
        refuses(link, ownFileMessage(link));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, OwnFilesAsTargets, ::testing::ValuesIn(commands()),
                         [](const auto& info) { return info.param.name; });

// The menu commands that write a file in the program folder under a name of their own, which no clerk names.
const QStringList kFixedFileCommands = {"KELVA Lookup Utility"};

// Every command of the main window's menus that exports (by its caption or its submenu's) has its row above,
// so a new one cannot be left out of the table.
TEST_F(PredefinedFixture, EveryExportCommandOfTheMenusIsInTheTable)
{
    QStringList covered = kFixedFileCommands;
    for (const Command& c : commands())
        if (!c.menu.isEmpty())
            covered << c.menu;
    auto* bar = forms().get<frmMain>().findChild<QMenuBar*>("mnumain");
    ASSERT_NE(bar, nullptr);
    QStringList exporting;
    std::function<void(QMenu*, bool)> walk = [&](QMenu* menu, bool inExport) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                walk(a->menu(), inExport || a->text().contains("Export"));
            else if (inExport || a->text().contains("Export"))
                exporting << a->text();
        }
    };
    for (QAction* top : bar->actions())
        if (top->menu())
            walk(top->menu(), false);
    EXPECT_GE(exporting.size(), 14);
    for (const QString& caption : exporting)
        EXPECT_TRUE(std::any_of(
            covered.begin(), covered.end(),
            [&](const QString& menu) { return caption == menu || (menu.endsWith(": ") && caption.startsWith(menu)); }))
            << qPrintable(caption) << " writes a file no row of the table tries";
}

}  // namespace

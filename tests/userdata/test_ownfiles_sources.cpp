#include "ImportFixture.h"
#include "support/FolderWatch.h"

#include "tagging/frmListSave.h"
#include "update/frmDataUpdate2.h"
#include "userdata/WinSeek.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

using platform::forms;

// The files the running program holds: no command may open them, as closing another descriptor of the main
// database's files takes SQLite's locks from the program. The main database itself, chosen by its own name, is
// refused first by each command's own rule; under any other name, by the same rule as these.
const QStringList kWorkingNames = {"kelva.mdb-wal", "kelva.mdb-shm", "kelva.mdb-journal", ".kelva.lock"};

QString workingFileMessage(const QString& path)
{
    return path + " is one of KELVA Morvex's own working files and cannot be opened.  Please choose another file.";
}

// A command that reads a file the clerk chooses: how it starts, up to its open dialog.
struct Command {
    const char* name;
    const char* window;    // stays open after a refusal
    const char* linkName;  // a name the command reads
    bool (*commandRefuses)(const QString& title);
    QString commandMessage;
    std::function<void()> run;
    int questionsFirst = 0;    // messages answered OK before the open dialog
    int messagesOnCancel = 0;  // what the command says when its dialog, asked again, is cancelled
};

void PrintTo(const Command& c, std::ostream* os)
{
    *os << c.name;
}

frmMain& mainWindow()
{
    return forms().get<frmMain>();
}

const Command kCommands[] = {
    {"ScheduleImport", "frmMain", "fees.xls", nullptr, QString(), [] { mainWindow().mnufile(0)->trigger(); }, 1},
    {"FrequencyImport", "frmMain", "visits.csv", nullptr, QString(), [] { mainWindow().mnufile(1)->trigger(); }, 1},
    {"FeeManagerImport", "frmImport", "fees.dbf", nullptr, QString(),
     [] { forms().get<frmImport>().Command1->click(); }, 0, 1},
    {"PriorYearUpdate", "WinSeek", "prior.mdb", nullptr, QString(), [] { forms().get<WinSeek>().btn_Click(2); }, 1, 2},
    {"DataUpdateFromFile", "frmDataUpdate2", "update.mdb", nullptr, QString(),
     [] { forms().get<frmDataUpdate2>().Command2_Click(); }},
    {"PriorYearTagLists", "frmListSave", "taglist.mdb", nullptr, QString(),
     [] { forms().get<frmListSave>().btn_Click(5); }, 1 /* no lists saved yet */, 2},
};

// The started program on its main database, the lock file beside it, watched for every open of the files
// the program holds.
class WorkingFilesAsSources : public ImportWindows, public ::testing::WithParamInterface<Command> {
protected:
    void SetUp() override
    {
        ImportWindows::SetUp();
        QFile lock(folder.file(".kelva.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFileInfo::exists(folder.file("kelva.mdb-wal")));
    }

    // The command run on `path`: the one message expected, none of the working files opened, no row of the
    // session changed, the window still open.
    void refuses(const QString& path, const QString& message)
    {
        const Command& c = GetParam();
        const QStringList rows = sessionRows();
        const std::size_t dialogs = seam.calls("FileOpen").size();
        for (int i = 0; i < c.questionsFirst; ++i)
            seam.answerMsgBox(vbOK);
        seam.answerFileDialog(path);
        seam.expectMsgBox(message, vbOKOnly);
        // The dialog comes again for another file.
        seam.cancelFileDialog();
        for (int i = 0; i < c.messagesOnCancel; ++i)
            seam.answerMsgBox(vbOK);

        // The program folder and the folder of the file chosen: a hard link is opened under its own name.
        const QString chosenFolder = QFileInfo(path).absolutePath();
        const QString chosenName = QFileInfo(path).fileName();
        FolderWatch watch(folder.path(), IN_OPEN);
        ASSERT_TRUE(watch.watching());
        const bool elsewhere = chosenFolder != QFileInfo(folder.path()).absoluteFilePath();
        if (elsewhere) {
            ASSERT_TRUE(watch.add(chosenFolder, IN_OPEN));
        }
        c.run();
        const QStringList opened = watch.seen();

        seam.verifyNothingLeft();
        EXPECT_EQ(seam.calls("FileOpen").size(), dialogs + 2) << qPrintable(path);
        for (const QString& name : kWorkingNames + QStringList{"kelva.mdb"})
            EXPECT_FALSE(opened.contains(name)) << qPrintable(name + " opened for " + path);
        if (elsewhere) {
            EXPECT_FALSE(opened.contains(chosenName)) << qPrintable(path + " opened");
            // No journal of a second connection beside the name chosen.
            for (const char* journal : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(QFileInfo::exists(path + journal)) << qPrintable(path + journal);
        }
        EXPECT_EQ(sessionRows(), rows) << qPrintable(path);
        EXPECT_NE(forms().loadedByName(c.window), nullptr) << qPrintable(path);
        EXPECT_EQ(platform::busyCount(), 0) << qPrintable(path);
        closeOtherWindows();
        settle();
    }
};

TEST_P(WorkingFilesAsSources, AreRefusedBeforeAnythingOpensThem)
{
    const Command& c = GetParam();
    for (const QString& name : kWorkingNames) {
        const bool byCommand = c.commandRefuses && c.commandRefuses(name);
        refuses(folder.file(name), byCommand ? c.commandMessage : workingFileMessage(folder.file(name)));
    }
    // Through a link from another folder, under a name the command reads: to the main database too.
    for (const QString& own : {QString("kelva.mdb-shm"), QString(".kelva.lock"), QString("kelva.mdb")}) {
        const QString link = path(c.linkName);
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(folder.file(own)).constData(), QFile::encodeName(link).constData()), 0);
        refuses(link, workingFileMessage(link));
    }
    // A hard link to the main database, under a name the command reads.
    const QString hard = path(QString("hard-") + c.linkName);
    ASSERT_EQ(::link(QFile::encodeName(folder.file("kelva.mdb")).constData(), QFile::encodeName(hard).constData()), 0);
    refuses(hard, workingFileMessage(hard));
    // Named as the main database, in another folder: a symbolic and a hard link, in any letter case.
    QDir(path("other")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(path("other")));
    const QString symbolic = path("other/kelva.mdb");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(folder.file("kelva.mdb")).constData(), QFile::encodeName(symbolic).constData()), 0);
    refuses(symbolic, workingFileMessage(symbolic));
    ASSERT_TRUE(QFile::remove(symbolic));
    const QString hardNamed = path("other/KELVA.MDB");
    ASSERT_EQ(::link(QFile::encodeName(folder.file("kelva.mdb")).constData(), QFile::encodeName(hardNamed).constData()),
              0);
    refuses(hardNamed, workingFileMessage(hardNamed));
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, WorkingFilesAsSources, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Every import that converts a workbook to its comma-delimited copy leaves a file of the copy's name as it
// was: its bytes, its mode and where a link leads. The import reads a private copy then, which is gone after it,
// however it ended.
#include "userdata/ImportFixture.h"
#include "support/EntryState.h"
#include "support/ReadOnlyDisk.h"

#include "platform/jet/biff4.h"
#include "platform/jet/xlscopy.h"

#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using dao::Variant;

// Every command of the main window's menus that imports (its caption begins with "Import").
QList<QAction*> importCommands(frmMain& w)
{
    QList<QAction*> found;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->menu())
                walk(a->menu());
            else if (a->text().startsWith("Import"))
                found << a;
    };
    if (auto* bar = w.findChild<QMenuBar*>("mnumain"))
        for (QAction* top : bar->actions())
            if (top->menu())
                walk(top->menu());
    return found;
}

// What the clerk keeps under the copy's name.
struct Kept {
    const char* name;
    std::function<void(const QString& copyName, const QString& clerksFile)> put;
};

class WorkbookImports : public ImportWindows {
protected:
    void SetUp() override
    {
        ImportWindows::SetUp();
        ASSERT_TRUE(privateTmp.isValid() && elsewhere.isValid());
        tmpBefore = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(privateTmp.path()));
        commands = importCommands(main());
    }
    void TearDown() override
    {
        if (tmpBefore.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpBefore);
        ImportWindows::TearDown();
    }
    // A workbook whose sheet gives 99213 the fee 12.5 and the frequency 7.
    static QByteArray workbook()
    {
        return jet::biff4WithRows(jet::biff4Template({"CPT", "S1", "Freq1"}), 1,
                                  {{Variant("99213"), Variant(12.5), Variant(7.0)}}, false, "x");
    }
    // The command run on the workbook as the clerk runs it: the introduction answered OK, the dialog choosing
    // the workbook, the closing message answered. That message.
    QString runImport(QAction* command, const QString& book)
    {
        const qsizetype before = seam.messages().size();
        seam.answerMsgBox(vbOK);
        seam.answerFileDialog(book);
        seam.answerMsgBox(vbOK);
        command->trigger();
        seam.verifyNothingLeft();
        EXPECT_EQ(seam.messages().size(), before + 2);
        return seam.messages().back();
    }
    bool imported(QAction* command)
    {
        const bool fees = command->text().contains("Fees");
        return value("99213", fees ? "S1" : "Freq1").toDouble() == (fees ? 12.5 : 7.0);
    }
    QStringList inTmp() const
    {
        return QDir(privateTmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // No private copy, nor its folder, is left.
    void nothingPrivateLeft() { EXPECT_EQ(inTmp(), tmpBaseline); }

    QTemporaryDir privateTmp;
    QTemporaryDir elsewhere;
    QByteArray tmpBefore;
    QStringList tmpBaseline;  // what the test itself keeps there
    QList<QAction*> commands;
};

void makeClerksFile(const QString& at)
{
    QFile f(at);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CPT,S1,Freq1\r\n99213,777,777\r\n");
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0600), 0);
}

// Each import, each thing under the copy's name, an import that succeeds and one that fails at its first row.
TEST_F(WorkbookImports, AFileOfTheCopysNameKeepsItsBytesModeAndLink)
{
    ASSERT_EQ(commands.size(), 2);
    const Kept kept[] = {
        {"a file of the clerk's, 0600", [](const QString& at, const QString&) { makeClerksFile(at); }},
        {"a link to a file of the clerk's",
         [](const QString& at, const QString& clerks) {
             makeClerksFile(clerks);
             ASSERT_EQ(::symlink(QFile::encodeName(clerks).constData(), QFile::encodeName(at).constData()), 0);
         }},
        {"a link to no file",
         [](const QString& at, const QString& clerks) {
             ASSERT_EQ(::symlink(QFile::encodeName(clerks).constData(), QFile::encodeName(at).constData()), 0);
         }},
    };
    int n = 0;
    for (QAction* command : commands)
        for (const Kept& k : kept)
            for (const bool fails : {false, true}) {
                SCOPED_TRACE(command->text().toStdString() + ", " + k.name + (fails ? ", failing" : ""));
                const QString book = path(QString("book%1.xls").arg(++n));
                write(QFileInfo(book).fileName(), workbook());
                const QString copyName = jet::workbookCopyPath(book);
                const QString clerks = QDir(elsewhere.path()).filePath(QString("clerk%1.csv").arg(n));
                k.put(copyName, clerks);
                const QString nameBefore = entryState(copyName);
                const QString clerksBefore = entryState(clerks);
                const QStringList folderBefore = QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden);
                g().MainDb.Execute(QStringLiteral("UPDATE %1 SET S1 = NULL, Freq1 = NULL").arg(g().CurSesTab));
                if (fails)
                    g().MainDb.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT "
                                                      "RAISE(ABORT, 'The row is locked'); END")
                                           .arg(g().CurSesTab));
                const QString said = runImport(command, book);
                if (fails) {
                    g().MainDb.Execute("DROP TRIGGER refuse");
                    EXPECT_TRUE(said.startsWith("Error Reading Data from " + book)) << qPrintable(said);
                    EXPECT_FALSE(imported(command));
                } else {
                    EXPECT_TRUE(said.startsWith("File imported successfully")) << qPrintable(said);
                    EXPECT_TRUE(imported(command));
                }
                EXPECT_EQ(entryState(copyName), nameBefore);
                EXPECT_EQ(entryState(clerks), clerksBefore);
                EXPECT_EQ(QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden), folderBefore);
                nothingPrivateLeft();
            }
}

// Where the name is free the copy stays beside the workbook; where no file can be made beside it (a read-only
// disk) the import reads a private copy and leaves the disk as it was.
TEST_F(WorkbookImports, AFreeNameKeepsTheCopyAndADiskTakingNoFileGetsAPrivateOne)
{
    ASSERT_EQ(commands.size(), 2);
    ReadOnlyDisk disk;
    tmpBaseline = inTmp();
    write("source.xls", workbook());
    disk.put(path("source.xls"), "fees.xls");
    ASSERT_TRUE(disk.lock()) << qPrintable(disk.why());
    const FileState diskBefore = FileState::of(disk.file("fees.xls"));
    int n = 0;
    for (QAction* command : commands) {
        SCOPED_TRACE(command->text().toStdString());
        const QString book = path(QString("free%1.xls").arg(++n));
        write(QFileInfo(book).fileName(), workbook());
        g().MainDb.Execute(QStringLiteral("UPDATE %1 SET S1 = NULL, Freq1 = NULL").arg(g().CurSesTab));
        EXPECT_TRUE(runImport(command, book).startsWith("File imported successfully"));
        EXPECT_TRUE(imported(command));
        EXPECT_TRUE(QFile(jet::workbookCopyPath(book)).size() > 0);
        nothingPrivateLeft();

        g().MainDb.Execute(QStringLiteral("UPDATE %1 SET S1 = NULL, Freq1 = NULL").arg(g().CurSesTab));
        EXPECT_TRUE(runImport(command, disk.file("fees.xls")).startsWith("File imported successfully"));
        EXPECT_TRUE(imported(command));
        EXPECT_EQ(FileState::of(disk.file("fees.xls")), diskBefore);
        nothingPrivateLeft();
    }
}

}  // namespace

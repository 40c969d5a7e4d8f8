#include "FileDialogDriver.h"
#include "support/FolderWatch.h"
#include "support/PrintServer.h"
#include "support/oracles.h"

#include "platform/report/ReportDocument.h"
#include "platform/seam/Printer.h"
#include "platform/seam/QtSeam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sqlite3.h>

// A dialog that lists a folder must not open the files it lists: on Linux, closing any descriptor of a file
// cancels every POSIX lock the process holds on that file, SQLite's locks on the main database's files included.

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Runs `open`, which shows a modal dialog and waits for it. Once `listed` finds the folder listed in the modal
// dialog, that dialog is cancelled, and so is every one still open after it. A dialog that lists nothing within
// ten seconds is cancelled too, and fails the test.
void cancelOnceListed(const std::function<void()>& open, const std::function<bool(QWidget&)>& listed)
{
    QElapsedTimer waited;
    waited.start();
    bool done = false;
    bool gaveUp = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!done) {
            gaveUp = waited.elapsed() > 10000;
            done = listed(*dialog) || gaveUp;
        }
        if (done)
            dialog->reject();
    });
    poll.start();
    open();
    poll.stop();
    EXPECT_TRUE(done) << "no dialog was shown";
    EXPECT_FALSE(gaveUp) << "the dialog did not list the folder";
}

// The seam's open dialog on `folder`, cancelled once its view lists `rows` entries; gives each entry's type text.
std::map<QString, QString> listInFileDialog(const QString& folder, int rows)
{
    std::map<QString, QString> types;
    platform::FileDialogState state;
    state.DialogTitle = QStringLiteral("Import User Defined Fees");
    state.InitDir = folder;
    bool accepted = true;
    cancelOnceListed([&] { accepted = platform::QtSeam().FileDialog(platform::FileDialogKind::Open, state); },
                     [&](QWidget& dialog) {
                         auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
                         if (!view || view->model()->rowCount(view->rootIndex()) < rows)
                             return false;
                         for (int r = 0; r < rows; ++r)
                             types[view->model()->index(r, 0, view->rootIndex()).data().toString()] =
                                 view->model()->index(r, 2, view->rootIndex()).data().toString();
                         return true;
                     });
    EXPECT_FALSE(accepted);
    return types;
}

// In a report's preview, Print is pressed once the preview runs its own loop (only the first time it is seen).
// True when the dialog is such a preview.
bool pressPrintInPreview(QWidget& dialog, bool& pressed)
{
    if (!dialog.findChild<QPrintPreviewWidget*>())
        return false;
    for (QAction* action : dialog.findChildren<QAction*>())
        if (action->text() == QStringLiteral("Print") && !pressed) {
            pressed = true;
            QTimer::singleShot(0, action, &QAction::trigger);
        }
    return true;
}

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// A database held open in WAL mode, as the program holds its own, with three rows in table t; null when it could
// not be made.
Database openInWalMode(const QString& path)
{
    sqlite3* opened = nullptr;
    const bool isOpen = sqlite3_open(QFile::encodeName(path).constData(), &opened) == SQLITE_OK;
    Database db(opened);
    if (!isOpen ||
        sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3);",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    return db;
}

long long countRows(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &s, nullptr) != SQLITE_OK)
        return -1;
    const long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
}

}  // namespace

// Names that do not tell a type, which Qt's own guess reads the file for; the types still show, from the names.
TEST(FileListing, FileDialogOpensNoneOfTheFilesItListsAndTypesThemByName)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("x.mdb-shm")), QByteArray(32768, '\0'));
    writeFile(dir.filePath(QStringLiteral("kelva.mdb-wal")), QByteArray(4096, '\0'));
    writeFile(dir.filePath(QStringLiteral("noext")), "plain words\n");
    writeFile(dir.filePath(QStringLiteral("a.txt")), "plain words\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    FolderWatch opens(dir.path(), IN_OPEN);
    ASSERT_TRUE(opens.watching());

    const std::map<QString, QString> types = listInFileDialog(dir.path(), 5);

    EXPECT_EQ(opens.seen(), QStringList()) << "files opened by the dialog";
    const std::map<QString, QString> expected = {
        {"x.mdb-shm", "MDB-SHM File"},
        {"kelva.mdb-wal", "MDB-WAL File"},
        {"noext", "File"},
        {"a.txt", QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment()},
        {"sub", "Folder"}};
    EXPECT_EQ(types, expected);
}

// The program's case: its folder holds the open database in WAL mode. Had the dialog closed a descriptor of the
// shared-memory file, another process opening the database would find no lock on it, take it for its own and
// truncate it under the program.
TEST(FileListing, FileDialogLeavesTheDatabaseLocksInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelva.mdb"));
    const Database db = openInWalMode(path);
    ASSERT_TRUE(db);
    ASSERT_EQ(countRows(db.get()), 3);
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-shm")));

    listInFileDialog(dir.path(), 3);

    FolderWatch changes(path + QStringLiteral("-shm"), IN_MODIFY);
    ASSERT_TRUE(changes.watching());
    oracle::runPython(
        QStringLiteral("import sqlite3, sys\n"
                       "n = sqlite3.connect(sys.argv[1]).execute('SELECT count(*) FROM t').fetchone()[0]\n"
                       "sys.exit(0 if n == 3 else 'read %d rows' % n)\n"),
        {path});
    EXPECT_EQ(changes.seen().size(), 0) << "the other process rebuilt the shared-memory file";
    EXPECT_EQ(countRows(db.get()), 3);
}

// A name with wildcard characters typed in the save dialog filters its list, as file dialogs do, and the dialog
// stays: "*" lists every file, "*.txt" the text files; a plain name then ends it with that name, given the
// filter's type.
TEST(FileListing, AWildcardTypedInTheSaveDialogFiltersTheList)
{
    QTemporaryDir dir;
    for (const char* name : {"a.pdf", "b.pdf", "c.txt"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    platform::FileDialogState state;
    state.DialogTitle = QStringLiteral("Save Report As PDF");
    state.Filter = QStringLiteral("PDF (*.pdf)|*.pdf");
    state.InitDir = dir.path();
    state.FileName = QStringLiteral("Report.pdf");
    // What is typed, and the files listed after each wildcard.
    const QStringList typed = {"*", "*.txt", "?.pdf", "report"};
    const QList<QStringList> listed = {{"a.pdf", "b.pdf", "c.txt"}, {"c.txt"}, {"a.pdf", "b.pdf"}};
    QList<QStringList> seen;
    int step = -1;
    // Typed where the clerk types: the dialog's name box, once it has the focus.
    const bool accepted =
        driveFileDialog(platform::FileDialogKind::Save, state, [&](QFileDialog& dialog, QLineEdit& focus) {
            auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            if (!view)
                return;
            QStringList files;
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                files << view->model()->index(r, 0, view->rootIndex()).data().toString();
            files.sort();
            if (step >= 0 && step < listed.size()) {
                if (files != listed[step])
                    return;  // still listing
                seen << files;
            } else if (step < 0 && files != QStringList({"a.pdf", "b.pdf"})) {
                return;
            }
            ++step;
            if (step >= typed.size())
                return;
            QTest::keyClick(&focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&focus, typed[step]);
            QTest::keyClick(&focus, Qt::Key_Return);
        });
    EXPECT_EQ(seen, listed);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(state.FileName, dir.filePath(QStringLiteral("report.pdf")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.pdf", "b.pdf", "c.txt"}));
}

// The printer dialog's file name box completes from the home folder, which it lists: the seam's printer dialog
// and the one that Print in a report's preview opens.
TEST(FileListing, PrinterDialogsOpenNoneOfTheHomeFolderFiles)
{
    // The printer dialogs show where there is a printer.
    PrintServer* server = nullptr;
    REQUIRE_PRINT_SERVER(server);
    auto document = std::make_shared<platform::report::Document>(platform::report::Design{}, QStringList(),
                                                                 std::vector<std::vector<dao::Variant>>());
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"printer dialog", [] { platform::QtSeam().PrinterDialog(); }},
        {"preview's printer dialog",
         [&] { platform::QtSeam().PreviewReport(QStringLiteral("Fee Report"), document, true); }}};
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        QTemporaryDir home;
        writeFile(home.filePath(QStringLiteral("kelva.mdb-shm")), QByteArray(32768, '\0'));
        writeFile(home.filePath(QStringLiteral("noext")), "plain words\n");
        // PDF files, as a folder of reports holds them.
        writeFile(home.filePath(QStringLiteral("Earlier.pdf")), "%PDF-1.4\n");
        writeFile(home.filePath(QStringLiteral("Later.pdf")), "%PDF-1.4\n");
        FolderWatch opens(home.path(), IN_OPEN);
        ASSERT_TRUE(opens.watching());
        const QByteArray ownHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        bool printClicked = false;
        cancelOnceListed(open, [&](QWidget& dialog) {
            if (pressPrintInPreview(dialog, printClicked))
                return false;
            for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>())
                if (model->rowCount(model->index(home.path())) >= 2)
                    return true;
            return false;
        });
        qputenv("HOME", ownHome);
        EXPECT_EQ(opens.seen(), QStringList()) << "files opened by the " << name;
    }
}

// The dialogs a print shows over the program folder, the open database in it: the printer dialog's "..." (a file
// dialog Qt makes by itself), and the printer dialog and the PDF file's dialog that Print in a report's preview
// shows. None opens a file of the folder.
TEST(FileListing, PrintDialogsOpenNoneOfTheProgramFolderFiles)
{
    PrintServer* server = nullptr;
    REQUIRE_PRINT_SERVER(server);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kelva.mdb"));
    const Database db = openInWalMode(path);
    ASSERT_TRUE(db);
    writeFile(folder.filePath(QStringLiteral("kelva")),
              "\x7f"
              "ELF the program");
    writeFile(folder.filePath(QStringLiteral(".kelva.lock")), "");
    writeFile(folder.filePath(QStringLiteral("noext")), "plain words\n");
    writeFile(folder.filePath(QStringLiteral("Old.pdf")), "%PDF-1.4\n");

    auto document = std::make_shared<platform::report::Document>(platform::report::Design{}, QStringList(),
                                                                 std::vector<std::vector<dao::Variant>>());
    platform::Printer& printer = platform::seam().printer();
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"printer dialog's ...", [] { platform::QtSeam().PrinterDialog(); }},
        {"preview's printer dialog's ...",
         [&] {
             printer.setPdfTarget(false);
             platform::QtSeam().PreviewReport(QStringLiteral("Fee Report"), document, true);
         }},
        {"preview's PDF file dialog", [&] {
             printer.setPdfTarget(true);
             platform::QtSeam().PreviewReport(QStringLiteral("Fee Report"), document, true);
         }}};
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        // The last PDF file was written into the program folder: its dialogs start there.
        printer.setOutputFile(folder.filePath(QStringLiteral("Report.pdf")));
        FolderWatch opens(folder.path(), IN_OPEN);
        ASSERT_TRUE(opens.watching());
        bool printClicked = false;
        bool browseClicked = false;
        cancelOnceListed(open, [&](QWidget& dialog) {
            if (pressPrintInPreview(dialog, printClicked))
                return false;
            if (qobject_cast<QPrintDialog*>(&dialog)) {
                // The file box and its "..." are hidden for the clerk; pressed all the same, "..." lists the folder
                // of the file named in the box.
                auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
                auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
                if (file && browse && !browseClicked) {
                    browseClicked = true;
                    file->setText(folder.filePath(QStringLiteral("Report.pdf")));
                    QTimer::singleShot(0, browse, &QAbstractButton::click);
                }
                return false;
            }
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return false;
            // Every file shown: those that are not hidden, or the PDF files alone.
            const bool pdfOnly = files->nameFilters().join(QString()).contains(QStringLiteral("*.pdf"));
            auto* view = files->findChild<QTreeView*>(QStringLiteral("treeView"));
            return view && view->model()->rowCount(view->rootIndex()) >= (pdfOnly ? 1 : 6);
        });
        EXPECT_EQ(opens.seen(), QStringList()) << "files opened by the " << name;
    }
    printer.setOutputFile(QString());
    printer.setPdfTarget(false);
    EXPECT_EQ(countRows(db.get()), 3);
}

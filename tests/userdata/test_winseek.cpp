/*
 * Exercises the WinSeek window in two parts: its search for files under a private folder tree, and
 * its carry-over of a prior year's session values into the current session. For the search, each
 * fixture gives the window that tree's root as its only drive. It hooks seam's doEvents so that
 * every time the walk yields, the folder it is in is recorded, and a stop, skip, close or deletion
 * can be injected at a chosen yield. For the carry-over, the fixture builds a prior kelva.mdb with
 * two sessions and scripts the note, the file dialog and the message boxes through seam. It then
 * checks the messages, the session list and the cells of DATA0001. Each fixture's TearDown puts
 * the program folder back as current and clears the busy cursor before the base TearDown runs.
 */
#include "userdata/BackupFixture.h"
#include "support/OtherUser.h"
#include "support/ReadableTexts.h"
#include "support/SampleDb.h"

#include "buildsettings.h"
#include "userdata/WinSeek.h"
#include "userdata/prioryear.h"

#include "db/schema.h"
#include "db/sessions.h"
#include "platform/controls/BusyCursor.h"
#include "platform/forms/controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves as both the user and the group id when the unreadable-file case runs through asUser; that
// file is made 0600 by the test's own user, so this id cannot read it.
constexpr uid_t kClerkUid = 61003;  // a clerk who owns none of the test's files

// Creates the parent folders first, so one call can build a deep path, and writes one byte so the
// file is not empty; a failed open ends only this helper through ASSERT_TRUE, not the calling
// test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare equal; used to show that a refused file was only read.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Texts of a list in row order, so expected lists can state the order the window filled them in.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// ---- The search over a tree of its own.

class WinSeekSearchTest : public BackupTest {
protected:
    // The tree holds parms.mdb under several spellings (Parms.MDB is found too, so matching
    // ignores case), a kelva.mdb, a folder with no match and a file at the root itself.
    void SetUp() override
    {
        BackupTest::SetUp();
        root = QDir(tree.path()).filePath("root");
        touch(root + "/aQDX/Parms.MDB");
        touch(root + "/aQDX/sub1/parms.mdb");
        touch(root + "/aQDX/kelva.mdb");
        touch(root + "/b/parms.mdb");
        touch(root + "/cQDX/other.txt");
        touch(root + "/parms.mdb");
        // cQDX/loop points back at the root; no recorded folder ever ends in "loop", which shows
        // the walk does not follow it.
        QFile::link(root, root + "/cQDX/loop");  // a link back up is not followed
        // The program folder is made current, because the search leaves out the current folder's
        // files and the closing test expects this folder to be current again afterwards.
        QDir::setCurrent(folder.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(folder.path());
        platform::SetBusyCursor(0);
        BackupTest::TearDown();
    }
    // Replaces the loaded window's drive list with the tree's root so the walk never leaves the
    // temporary tree.
    WinSeek& window()
    {
        WinSeek& w = load<WinSeek>();
        w.drvList = {root};
        return w;
    }
    // Records the folder entered at each of `count` folders, running `extra` at the folder numbered `at`.
    void expectFolders(WinSeek& w, int count, int at = -1, std::function<void()> extra = {})
    {
        for (int i = 0; i < count; ++i)
            seam.onDoEvents([&w, this, i, at, extra] {
                // The root itself is recorded as "." since relativeFilePath of the root against
                // itself yields that.
                entered << QDir(root).relativeFilePath(w.dirList.path);
                if (i == at && extra)
                    extra();
            });
    }
    QTemporaryDir tree;
    QString root;
    // Folders in the order of the yields, for example ".", "cQDX", "b", "aQDX", "aQDX/sub1" for
    // the full tree.
    QStringList entered;
};

TEST_F(WinSeekSearchTest, WalkEntersSubfoldersLastToFirstAndListsFilesOnTheWayBack)
{
    WinSeek& w = window();
    EXPECT_EQ(w.cmdSearch->text(), "&Begin Search");
    EXPECT_EQ(w.cmdExit->text(), "&Cancel");
    QString during;
    w.Show();
    // At the first yield, when the walk is at the root, the button, frame and status texts are
    // captured to show the searching state.
    expectFolders(w, 5, 0, [&] {
        during = w.cmdSearch->text() + "|" + w.cmdExit->text() + "|" + w.Frame2->title() + "|" + w.Label2->text();
        QApplication::processEvents();
        testsupport::saveShot(&w, QStringLiteral("WinSeek_searching"));
    });
    w.cmdSearch_Click();
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("WinSeek_search_complete"));
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
    // Subfolders of the root are entered from last to first by name, and aQDX's own subfolder
    // follows aQDX.
    EXPECT_EQ(entered, QStringList({".", "cQDX", "b", "aQDX", "aQDX/sub1"}));
    EXPECT_EQ(during, "&Stop Search|Skip this drive|Status:| *** Searching Drive " + root + " ***");
    // sub1's file comes before aQDX's, since files are listed as the walk returns from a folder.
    EXPECT_EQ(items(w.lstFoundFiles), QStringList({root + "/aQDX/sub1/parms.mdb", root + "/aQDX/Parms.MDB"}));
    // While the walk ends, the count shows with a leading blank; after Continue the same count
    // reads "2" with none.
    EXPECT_EQ(w.lblCount->text(), " 2");
    EXPECT_EQ(w.cmdSearch->text(), "&Continue");
    EXPECT_FALSE(w.cmdSearch->isEnabled());
    EXPECT_EQ(w.cmdExit->text(), "E&xit");
    EXPECT_EQ(w.Frame2->title(), "Instructions:");
    EXPECT_EQ(w.Label2->text(), " *** Search Complete ***");
    EXPECT_TRUE(w.Label4->text().startsWith(" 2 files were found.  \n\n You should now select"));
    EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(platform::busyCount(), 0);

    // Selecting a found file is what enables Continue.
    w.lstFoundFiles_Click();
    EXPECT_TRUE(w.cmdSearch->isEnabled());
    // "&Continue": the plain count, the prior-database choice (cancelled here), the window closes.
    seam.expectMsgBox(prioryear::kNote, vbOKCancel, vbCancel, prioryear::kNoteTitle);
    w.cmdSearch_Click();
    EXPECT_FALSE(forms().isLoaded<WinSeek>());
    EXPECT_EQ(w.lblCount->text(), "2");  // deleted only when events run
}

TEST_F(WinSeekSearchTest, CurrentFoldersFilesAndItsMainDatabaseAreLeftOut)
{
    // With aQDX/sub1 current, both of its files are left out, including the kelva.mdb put there
    // next; the wider "*.mdb" spec then picks up aQDX's kelva.mdb.
    QDir::setCurrent(root + "/aQDX/sub1");
    touch(root + "/aQDX/sub1/kelva.mdb");
    WinSeek& w = window();
    w.txtSearchSpec->setText("*.mdb");
    expectFolders(w, 5);
    w.cmdSearch_Click();
    EXPECT_EQ(items(w.lstFoundFiles), QStringList({root + "/aQDX/kelva.mdb", root + "/aQDX/Parms.MDB"}));
}

TEST_F(WinSeekSearchTest, StopEndsTheWalkWhileTheFoldersOnTheWayBackListTheirFiles)
{
    WinSeek& w = window();
    touch(root + "/cQDX/parms.mdb");
    // Clicking the search button at the second yield (in cQDX) acts as Stop; cQDX's own parms.mdb,
    // added just above, is still listed as the walk unwinds.
    expectFolders(w, 2, 1, [&] { w.cmdSearch_Click(); });
    w.cmdSearch_Click();
    EXPECT_EQ(entered, QStringList({".", "cQDX"}));
    EXPECT_EQ(items(w.lstFoundFiles), QStringList({root + "/cQDX/parms.mdb"}));
    EXPECT_EQ(w.cmdSearch->text(), "&Continue");
}

TEST_F(WinSeekSearchTest, SkipEndsTheDriveAndTheGrandparentListsTheFolderItWasLeftAt)
{
    WinSeek& w = window();
    // Two drives: the root, then cQDX. Skip at the fifth yield (aQDX/sub1) ends the first drive,
    // and the sixth yield is cQDX as the second drive's start.
    w.drvList = {root, root + "/cQDX"};
    expectFolders(w, 6, 4, [&] { w.cmdExit_Click(); });
    w.cmdSearch_Click();
    EXPECT_EQ(entered, QStringList({".", "cQDX", "b", "aQDX", "aQDX/sub1", "cQDX"}));
    // Only sub1's file is listed: aQDX's Parms.MDB is not, and the second drive holds only
    // other.txt and the link.
    EXPECT_EQ(items(w.lstFoundFiles), QStringList({root + "/aQDX/sub1/parms.mdb"}));
}

TEST_F(WinSeekSearchTest, FolderGoneDuringTheWalkIsPassedOver)
{
    WinSeek& w = window();
    // Folder b is removed at the yield that enters it; the walk still goes on to aQDX and sub1 and
    // finds the same two files.
    expectFolders(w, 5, 2, [&] { QDir(root + "/b").removeRecursively(); });
    w.cmdSearch_Click();
    EXPECT_EQ(entered, QStringList({".", "cQDX", "b", "aQDX", "aQDX/sub1"}));
    EXPECT_EQ(w.lblCount->text(), " 2");
}

TEST_F(WinSeekSearchTest, NoRootsEndAtOnceAndMissingOnesAreReported)
{
    WinSeek& w = window();
    w.drvList = {};
    w.cmdSearch_Click();
    // With no drives nothing yields, and the count is "0" without the leading blank.
    EXPECT_EQ(seam.doEventsCount(), 0);
    EXPECT_EQ(w.lblCount->text(), "0");
    EXPECT_EQ(w.cmdSearch->text(), "&Continue");

    // The first window is unloaded and events settled before loading again, so the missing-root
    // search runs on a freshly loaded window.
    WinSeek& again = [&]() -> WinSeek& {
        w.Unload();
        settle();
        return window();
    }();
    again.drvList = {root + "/missing"};
    again.cmdSearch_Click();
    EXPECT_EQ(again.Label2->text(), " *** Search Complete ***");
    // A root that does not exist completes the search without a single yield.
    EXPECT_EQ(seam.doEventsCount(), 0);
}

TEST_F(WinSeekSearchTest, EnterStartsTheSearchFromTheKeyboard)
{
    WinSeek& w = window();
    w.drvList = {};
    // Return sent to the window starts the search; with no drives it completes at once.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_EQ(w.cmdSearch->text(), "&Continue");
    EXPECT_EQ(w.Label2->text(), " *** Search Complete ***");
}

TEST_F(WinSeekSearchTest, ClosingDuringTheWalkEndsItAndLeavesTheProgramFolderCurrent)
{
    WinSeek& w = window();
    // The tree folder is made current so that the closing can be seen to restore the program
    // folder.
    QDir::setCurrent(tree.path());
    // Button 1 at the second yield closes the window; exactly two folders are recorded, so the
    // walk ended there.
    expectFolders(w, 2, 1, [&] { w.btn_Click(1); });
    w.cmdSearch_Click();
    EXPECT_EQ(entered.size(), 2);
    EXPECT_FALSE(forms().isLoaded<WinSeek>());
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(folder.path()).canonicalPath());
}

// ---- The carry-over.

class CarryOverTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // Each current code starts with S1 1, Freq2 2, S5 5 and Tag "+", so every cell the
        // carry-over does not touch keeps a known value.
        for (const char* code : {"99213", "71010", "0001F", "99214", "A0001"})
            addCode({{"CODEMOD", code}, {"CPT", code}, {"S1", 1.0}, {"Freq2", 2.0}, {"S5", 5.0}, {"Tag", "+"}});
        addSession("Current", "DATA0001");
        // The session table name carries blanks around it; the carry-over's changes still show in
        // DATA0001, which cell() reads.
        g().CurSesTab = " DATA0001 ";
        priorFile = QDir(prior.path()).filePath("kelva.mdb");
        dao::Database p = dao::CreateDatabase(priorFile);
        db::createSchema(p, {"PARMS_CL", "SESSIONS", "DATA0000"}, true);
        // The prior file gets the build's password, so it can be opened with g().DbConnect as the
        // window and later steps open it.
        p.SetPassword(QString::fromUtf8(build::DbPassword));
        db::insertRow(p, "SESSIONS", {{"Session", "Last year"}, {"SESTAB", "DATA0004"}});
        db::insertRow(p, "SESSIONS", {{"Session", "Empty"}, {"SESTAB", "DATA0005"}});
        db::createSessionCodeTable(p, "DATA0004", "");
        db::createSessionCodeTable(p, "DATA0005", "");
        // Worked rows: 99213 has Freq2 3, a value above zero, so its row is taken; 71010 has only
        // zeros and a negative, so it is not; 99999 has no current row to receive it.
        priorCode(p, "DATA0004", {{"CODEMOD", "99213"}, {"S1", 0.0}, {"Freq2", 3.0}});
        priorCode(p, "DATA0004", {{"CODEMOD", "71010"}, {"S1", 0.0}, {"S2", -4.0}, {"Freq1", 0.0}});
        // The CODEMOD carries trailing blanks yet must still match the current 0001F.
        priorCode(p, "DATA0004", {{"CODEMOD", "0001F  "}, {"S3", 12.25}, {"S1", -1.0}});
        priorCode(p, "DATA0004", {{"CODEMOD", "99999"}, {"S1", 7.0}});
        // The Empty session holds only a negative value, so choosing it carries nothing over.
        priorCode(p, "DATA0005", {{"CODEMOD", "99213"}, {"S1", -2.0}});
        p.Close();
    }
    void TearDown() override
    {
        QDir::setCurrent(folder.path());
        platform::SetBusyCursor(0);
        BackupTest::TearDown();
    }
    static void priorCode(dao::Database& p, const QString& table, const db::ColumnValues& values)
    {
        db::insertRow(p, table, values);
    }
    // "Import" with the note answered OK and the dialog answered with `file`.
    WinSeek& imported(const QString& file)
    {
        WinSeek& w = load<WinSeek>();
        seam.expectMsgBox(prioryear::kNote, vbOKCancel, vbOK, prioryear::kNoteTitle);
        seam.answerFileDialog(file);
        w.btn_Click(2);
        return w;
    }
    // Reads one column of a DATA0001 row by CODEMOD; a null becomes "<null>" so it cannot be
    // mistaken for an empty or zero value.
    QString cell(const QString& codemod, const QString& column)
    {
        const dao::Variant v = db().scalar("SELECT \"" + column + "\" FROM DATA0001 WHERE CODEMOD = ?", {codemod});
        return v.isNull() ? "<null>" : v.toString();
    }
    QTemporaryDir prior;
    QString priorFile;
};

TEST_F(CarryOverTest, ImportListsThePriorSessionsAndTheDialogStartsInTheProgramFolder)
{
    WinSeek& w = imported(priorFile);
    const auto dialogs = seam.calls("FileOpen");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "kelva.mdb");
    // The dialog is offered kelva.mdb and starts in the program folder.
    EXPECT_EQ(dialogs[0].detail, "kelva.mdb|kelva.mdb @ " + folder.path());
    // Sessions are listed in the order SESSIONS holds them.
    EXPECT_EQ(items(w.List1), QStringList({"Last year", "Empty"}));
    EXPECT_TRUE(w.Frame2->isVisibleTo(&w));
    EXPECT_FALSE(w.btn(2)->isEnabled());
    EXPECT_FALSE(w.btn(0)->isEnabled());
    EXPECT_EQ(w.lblCount->text(), "0");
    // Choosing the second session enables OK and sets PriorSessionTable to that session's table.
    platform::setListIndex(w.List1, 1);
    EXPECT_TRUE(w.btn(0)->isEnabled());
    EXPECT_EQ(w.PriorSessionTable, "DATA0005");
}

TEST_F(CarryOverTest, DialogStartsInThePriorFolderOfTheHomeFolderWhenItHoldsAMainDatabase)
{
    QTemporaryDir home;
    // Without that folder's kelva.mdb, the home folder is passed over and the program folder is
    // the start.
    EXPECT_EQ(prioryear::initialFolder(home.path(), "/prog"), "/prog");
    touch(QDir(home.path()).filePath("KELVA Morvex 2014/kelva.mdb"));
    EXPECT_EQ(prioryear::initialFolder(home.path(), "/prog"), QDir(home.path()).filePath("KELVA Morvex 2014"));
}

// The running database is known by the file itself: under any spelling of its name, its folder reached through a
// link too, it is refused and nothing of it is listed; a prior year's kelva.mdb elsewhere is still taken.
TEST_F(CarryOverTest, OwnDatabaseIsRefusedUnderAnySpelling)
{
    const QString linked = QDir(prior.path()).filePath("linked");
    ASSERT_EQ(::symlink(QFile::encodeName(folder.path()).constData(), QFile::encodeName(linked).constData()), 0);
    WinSeek& w = load<WinSeek>();
    seam.expectMsgBox(prioryear::kNote, vbOKCancel, vbOK, prioryear::kNoteTitle);
    // ".." after a link is taken from where the link leads, as the system takes it.
    const QString back = linked + "/../" + QFileInfo(folder.path()).fileName() + "/kelva.mdb";
    // Each own spelling brings the refusal and another dialog, so the dialog opens five times
    // before the prior file is taken.
    for (const QString& own :
         {folder.path() + "/kelva.mdb", folder.path() + "/./kelva.mdb", linked + "/kelva.mdb", back}) {
        seam.answerFileDialog(own);
        seam.expectMsgBox(prioryear::kOwnDatabase, vbOKOnly);
    }
    seam.answerFileDialog(priorFile);
    w.btn_Click(2);
    EXPECT_EQ(seam.calls("FileOpen").size(), 5u);
    EXPECT_EQ(items(w.List1), QStringList({"Last year", "Empty"}));
}

TEST_F(CarryOverTest, CancelledDialogShowsTheStageAndTheCancel)
{
    WinSeek& w = load<WinSeek>();
    seam.expectMsgBox(prioryear::kNote, vbOKCancel, vbOK, prioryear::kNoteTitle);
    seam.cancelFileDialog();
    seam.expectMsgBox(prioryear::kStageNotImported, vbOKOnly);
    seam.expectMsgBox("Cancel was selected.", vbOKOnly);
    w.btn_Click(2);
    // After a cancel, Import is enabled again and the busy cursor is fully released.
    EXPECT_TRUE(w.btn(2)->isEnabled());
    EXPECT_EQ(platform::busyCount(), 0);
}

TEST_F(CarryOverTest, PriorDatabaseWithOnlyDefaultListsNothingAndSaysNothing)
{
    {
        dao::Database p = dao::OpenDatabase(priorFile, g().DbConnect);
        // Only a session named Default, if any, survives, and such a session is never listed.
        p.Execute("DELETE FROM SESSIONS WHERE Session <> 'Default'");
    }
    WinSeek& w = imported(priorFile);
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_FALSE(w.Frame2->isVisibleTo(&w));
    EXPECT_TRUE(w.btn(2)->isEnabled());
    // Nothing but the note is shown, so an empty session list is not reported to the clerk.
    EXPECT_EQ(seam.messages().size(), 1);  // the note only
}

// A file that is no main database of the program is refused by name before anything is listed or changed, and
// the dialog comes back; the file itself is only read.
TEST_F(CarryOverTest, FileThatIsNoMainDatabaseIsRefusedAndNothingChanges)
{
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        const QString path = QDir(prior.path()).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString exportTemplate = QDir(prior.path()).filePath("export.mdb");
    ASSERT_TRUE(QFile::copy(QDir(KELVA_DATA_DIR).filePath("export.mdb"), exportTemplate));
    struct Case {
        const char* name;
        QString file;
    };
    // Two databases of the program's other kinds, a text file, a kelva.mdb of another format and
    // an empty kelva.mdb each have to be refused by name.
    const Case cases[] = {
        {"the backup template", programFile("backup.mdb")},
        {"the export template", exportTemplate},
        {"a text file", write("notes.txt", "S1,S2\r\n10,20\r\n")},
        {"the old program's Access file",
         write("old/kelva.mdb", QByteArray("\0\1\0\0Standard Jet DB", 19) + QByteArray(4000, '\x5a'))},
        {"an empty file", write("empty/kelva.mdb", QByteArray())},
    };
    // The main state before all cases must equal the state after them, so no refused file changes
    // anything.
    const auto before = snapshot();
    for (const Case& c : cases) {
        // Each file's bytes are taken before the attempt and compared after it.
        const QByteArray bytes = fileBytes(c.file);
        WinSeek& w = load<WinSeek>();
        seam.expectMsgBox(prioryear::kNote, vbOKCancel, vbOK, prioryear::kNoteTitle);
        seam.answerFileDialog(c.file);
        seam.expectMsgBox("'" + c.file +
                              "' is not a KELVA Morvex main database.  Please select the kelva.mdb of a prior year's "
                              "KELVA Morvex.",
                          vbOKOnly);
        seam.cancelFileDialog();
        seam.expectMsgBox(prioryear::kStageNotImported, vbOKOnly);
        seam.expectMsgBox("Cancel was selected.", vbOKOnly);
        w.btn_Click(2);
        EXPECT_EQ(w.List1->count(), 0) << c.name;
        EXPECT_FALSE(w.Frame2->isVisibleTo(&w)) << c.name;
        EXPECT_TRUE(w.btn(2)->isEnabled()) << c.name;
        EXPECT_EQ(platform::busyCount(), 0) << c.name;
        EXPECT_EQ(fileBytes(c.file), bytes) << c.name;
    }
    EXPECT_EQ(snapshot(), before);
}

// A prior kelva.mdb that cannot be read is the right file failing, not a wrong one: the stage, then what the
// reading said (the file and its cause), once; nothing is listed and the dialog does not come back. A sound
// database that is no main database is still refused by name, and the dialog comes back.
TEST_F(CarryOverTest, PriorDatabaseThatCannotBeReadIsAFailureNotAWrongFile)
{
    const QDir there(prior.path());
    // The prior folder is opened to others so that a clerk can reach the private file within it.
    ASSERT_EQ(::chmod(QFile::encodeName(prior.path()).constData(), 0755), 0);
    ASSERT_TRUE(there.mkpath("short") && there.mkpath("private"));
    // A copy that stopped halfway: the file begins as the database does and lacks the rest.
    {
        dao::Database p = dao::OpenDatabase(priorFile, g().DbConnect);
        // Rows are added first so that the file is large before half of it is cut off.
        for (int i = 0; i < 3000; ++i)
            db::insertRow(p, "DATA0004", {{"CODEMOD", QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'))}});
    }
    const QString cut = there.filePath("short/kelva.mdb");
    const QByteArray whole = fileBytes(priorFile);
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole.left(whole.size() / 2));
    }
    // Another user's kelva.mdb, which the clerk may not read.
    const QString unreadable = there.filePath("private/kelva.mdb");
    ASSERT_TRUE(QFile::copy(priorFile, unreadable));
    // Mode 0600 leaves the copy readable by its owner only, which is not the clerk.
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0600), 0);
    const QString backupTemplate = programFile("backup.mdb");
    struct Case {
        const char* name;
        QString file;
        QStringList after;  // the messages after the note
        bool refused;       // the dialog comes back (and is cancelled)
        bool clerk;         // chosen by a clerk who is not the file's owner
    };
    const QString wrongFile = "'" + backupTemplate +
                              "' is not a KELVA Morvex main database.  Please select the kelva.mdb of a prior year's "
                              "KELVA Morvex.";
    const Case cases[] = {
        {"a copy cut short", cut, {"Unknown (1)", "Unrecognized database format '" + cut + "'."}, false, false},
        {"another user's file",
         unreadable,
         {"Unknown (1)", "'" + unreadable + "' cannot be opened (Permission denied)."},
         false,
         true},
        {"a sound database that is no main database",
         backupTemplate,
         {wrongFile, prioryear::kStageNotImported, "Cancel was selected."},
         true,
         false},
    };
    OtherUserParts otherUser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case needing another user is passed over when otherUser.run declines it.
        if (c.clerk && !otherUser.run(c.name))
            continue;
        // The messages after the note, then what the window shows after them.
        const auto choose = [&] {
            WinSeek& w = load<WinSeek>();
            // Counts taken before the attempt let the summary hold only what this case added.
            const qsizetype messages = seam.messages().size();
            const qsizetype dialogs = seam.calls("FileOpen").size();
            seam.expectMsgBox(prioryear::kNote, vbOKCancel, vbOK, prioryear::kNoteTitle);
            seam.answerFileDialog(c.file);
            if (c.refused)
                seam.cancelFileDialog();
            // Every further message box is declined, so a failure shown without a dialog coming
            // back still ends the attempt.
            seam.declineEveryMsgBox();
            w.btn_Click(2);
            // The first new message is the note, so it is skipped.
            QStringList seen = seam.messages().mid(messages + 1);
            seen << QStringLiteral("dialogs %1, listed %2, busy %3")
                        .arg(seam.calls("FileOpen").size() - dialogs)
                        .arg(w.List1->count())
                        .arg(platform::busyCount());
            // The window is unloaded so that the next case loads its own.
            w.Unload();
            return seen;
        };
        QStringList expected = c.after;
        // A refused file shows the dialog twice (the choice, then the cancelled return); a failing
        // read shows it once.
        expected << QStringLiteral("dialogs %1, listed 0, busy 0").arg(c.refused ? 2 : 1);
        const QStringList seen =
            c.clerk ? asUser(kClerkUid, kClerkUid, [&] { return choose().join('\n'); }).split('\n') : choose();
        EXPECT_EQ(seen, expected);
    }
    SKIP_PARTS_LEFT_OUT(otherUser);
}

TEST_F(CarryOverTest, RowsWithAValueAboveZeroAreCopiedWithTheirZerosNegativesAndNulls)
{
    WinSeek& w = imported(priorFile);
    platform::setListIndex(w.List1, 0);
    seam.expectMsgBox(prioryear::kImported, vbOKOnly);
    // The prior folder is made current to show that closing restores the program folder.
    QDir::setCurrent(prior.path());
    w.btn_Click(0);
    EXPECT_FALSE(forms().isLoaded<WinSeek>());
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(platform::busyCount(), 0);
    struct Expected {
        const char* codemod;
        const char* column;
        const char* value;
    };
    // Traced from SetUp: 99213 takes S1 0 and Freq2 3 but keeps S5 5 and Tag "+"; 71010 keeps S1
    // 1; 0001F takes S3 12.25 and S1 -1 and keeps Freq2 2; 99214 has no prior row and keeps S1 1.
    const Expected expected[] = {
        {"99213", "S1", "0"},     {"99213", "Freq2", "3"},   {"99213", "S5", "5"},    {"99213", "Tag", "+"},
        {"71010", "S1", "1"},     {"71010", "S2", "<null>"},  // zeros and negatives only: not copied
        {"0001F", "S3", "12.25"}, {"0001F", "S1", "-1"},     {"0001F", "Freq2", "2"},  // trailing blanks match
        {"99214", "S1", "1"}};
    for (const Expected& e : expected)
        EXPECT_EQ(cell(e.codemod, e.column), e.value) << e.codemod << " " << e.column;
}

TEST_F(CarryOverTest, NoRowsLeavesTheWindowOpenForAnotherSession)
{
    WinSeek& w = imported(priorFile);
    platform::setListIndex(w.List1, 1);
    // Empty has no value above zero, so the window stays open with OK still enabled and 99213's S1
    // left at 1.
    seam.expectMsgBox(prioryear::kNoRows, vbOKOnly);
    w.btn_Click(0);
    EXPECT_TRUE(forms().isLoaded<WinSeek>());
    EXPECT_TRUE(w.btn(0)->isEnabled());
    EXPECT_EQ(cell("99213", "S1"), "1");
    platform::setListIndex(w.List1, 0);
    seam.expectMsgBox(prioryear::kImported, vbOKOnly);
    w.btn_Click(0);
    EXPECT_EQ(cell("99213", "S1"), "0");
}

TEST_F(CarryOverTest, TriggerFailingAtTheTenthRowLeavesTheSessionAsItWas)
{
    {
        dao::Database p = dao::OpenDatabase(priorFile, g().DbConnect);
        // Codes B0000 to B0011 are added to both databases, each with S4 from 40 to 51, so the
        // tenth row to update is B0009.
        for (int i = 0; i < 12; ++i) {
            const QString code = QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'));
            db::insertRow(p, "DATA0004", {{"CODEMOD", code}, {"S4", 40.0 + i}});
            addCode({{"CODEMOD", code}, {"CPT", code}});
        }
    }
    db().Execute("DELETE FROM DATA0001");
    // The session is refilled from DATA0000, so every code, the twelve new ones included, has a
    // row to update.
    db().Execute("INSERT INTO DATA0001 SELECT * FROM DATA0000");
    db().Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON DATA0001 WHEN OLD.CODEMOD = 'B0009' "
        "BEGIN SELECT RAISE(ABORT, 'tenth refused'); END");
    const QStringList before = testsupport::tableRows(db(), "DATA0001");
    WinSeek& w = imported(priorFile);
    platform::setListIndex(w.List1, 0);
    // The prior rows were read: the failure is the update's, shown under the stage that follows the query.
    seam.expectMsgBox(prioryear::kStageUnknown, vbOKOnly);
    seam.expectMsgBox("tenth refused", vbOKOnly);
    w.btn_Click(0);
    // The whole table is as before, so the nine rows updated before the abort do not remain.
    EXPECT_EQ(testsupport::tableRows(db(), "DATA0001"), before);
    EXPECT_FALSE(forms().isLoaded<WinSeek>());
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
}

TEST_F(CarryOverTest, PriorSessionTableWithoutTheScheduleColumnsFailsAsAnOldRelease)
{
    {
        dao::Database p = dao::OpenDatabase(priorFile, g().DbConnect);
        // This table lacks S2 and the other schedule columns the carry-over reads.
        p.Execute("CREATE TABLE DATA0006 (CODEMOD TEXT, CPT TEXT, S1 REAL)");
        p.Execute("INSERT INTO DATA0006 VALUES ('99213', '99213', 4)");
        p.Execute("UPDATE SESSIONS SET SESTAB = 'DATA0006' WHERE Session = 'Last year'");
    }
    const QStringList before = testsupport::tableRows(db(), "DATA0001");
    WinSeek& w = imported(priorFile);
    platform::setListIndex(w.List1, 0);
    seam.expectMsgBox(prioryear::stageOldRelease(), vbOKOnly);
    seam.answerMsgBox(vbOK);  // the engine's own description
    w.btn_Click(0);
    // The last message is the engine's own and names the missing S2 column.
    EXPECT_TRUE(seam.messages().last().contains("S2")) << seam.messages().last().toStdString();
    EXPECT_EQ(testsupport::tableRows(db(), "DATA0001"), before);
    EXPECT_FALSE(forms().isLoaded<WinSeek>());
    EXPECT_EQ(platform::busyCount(), 0);
    EXPECT_TRUE(prioryear::stageOldRelease().endsWith(" at " + QString::fromUtf8(build::SupportEmail)));
}

// ---- As the user sees it.

TEST_F(CarryOverTest, WindowTextsShowWhole)
{
    WinSeek& w = load<WinSeek>();
    w.Show();
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("WinSeek_instructions"));
    // No text in the window is cut off, first in the instructions view and then, after an import,
    // in the sessions view.
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
    EXPECT_EQ(w.Caption(), "KELVA Find Import File");
    EXPECT_TRUE(
        w.Label1->text().contains("The default path for the 2013 KELVA Morvex software is C:\\KELVA Morvex 2013."));

    seam.expectMsgBox(prioryear::kNote, vbOKCancel, vbOK, prioryear::kNoteTitle);
    seam.answerFileDialog(priorFile);
    w.btn_Click(2);
    QApplication::processEvents();
    testsupport::saveShot(&w, QStringLiteral("WinSeek_sessions"));
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
}

}  // namespace

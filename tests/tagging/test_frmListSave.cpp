/*
 * Exercises the save/load tagged-list window against a started program with one session. Each test
 * tags rows of the session's table, clicks the window's buttons, and checks the tags, the lists
 * database under backup and which list controls are enabled. The message boxes and file-dialog
 * answers a click will meet are queued on the seam before that click. The fixture's helpers share
 * the session and a temporary folder that holds prior-year list files. Saving creates and fills
 * the current lists file, and loading sets '+' tags from a chosen list.
 */
#include "support/StartedProgram.h"

#include "app/buildinfo.h"
#include "app/endprogram.h"
#include "platform/forms/controls.h"
#include "tagging/frmListSave.h"

#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QTest>
#include <functional>

namespace {

// The message the window shows when it opens and finds no current lists to offer; open(true)
// queues it.
const QString kNoLists =
    "There are no current lists available. Click the Load Prior Year button or select the "
    "Create List Tab to continue.";

// Fixture that starts the program on its first session and gives the tests helpers for tags, codes
// and list files. The session is read back through session.table.
class ListSaveTest : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        session = withFirstSession();
        // Runs after the session exists and before start(), so the changed sessions row is already
        // there when the program starts.
        db().Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = -1"));
        main = &start();
        settleStarted();
    }
    void TearDown() override
    {
        // Every test must leave the program no longer busy; a click that leaves a busy count
        // behind fails here rather than in a later test.
        EXPECT_EQ(platform::busyCount(), 0);
        StartedProgram::TearDown();
    }
    // The current lists database that saving writes to and the window reads its lists from.
    QString listFile() const { return folder.file("backup/taglist.mdb"); }
    // Opens the window on a folder that holds lists (no message expected) or on none.
    frmListSave& open(bool expectNoLists = false)
    {
        // Opening the window is what shows the no-lists message, so the answer is queued before
        // the window is fetched by name. A test that queues some other answer itself calls open()
        // with no argument.
        if (expectNoLists)
            seam.expectMsgBox(kNoLists, vbOKOnly);
        return *static_cast<frmListSave*>(forms().getByName("frmListSave"));
    }
    // First clears every tag in the session's table, so the result holds exactly the given codes;
    // an empty list leaves nothing tagged.
    void tag(const QStringList& codes)
    {
        dao::Database d = db();
        d.Execute(QStringLiteral("UPDATE %1 SET Tag = Null").arg(session.table));
        for (const QString& c : codes)
            d.Execute(QStringLiteral("UPDATE %1 SET Tag = '+' WHERE CODEMOD = ?").arg(session.table), {c});
    }
    // Returns the tagged codes in CODEMOD order, the same order someCodes() returns, so the two
    // can be compared directly.
    QStringList tagged() const
    {
        QStringList rows;
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT CODEMOD FROM %1 WHERE Tag = '+' ORDER BY CODEMOD").arg(session.table));
        for (; !rs.EOF(); rs.MoveNext())
            rows << rs[0].Value().toString();
        return rows;
    }
    // Some codes of the session, in CODEMOD order.
    QStringList someCodes(int n, int skip = 0) const
    {
        QStringList rows;
        // LIMIT and OFFSET pick a window of codes: someCodes(2, 100) gives the 101st and 102nd
        // codes, which never overlap someCodes(4). Tests use such offsets to tag codes that differ
        // from a saved list.
        dao::Recordset rs =
            db().OpenRecordset(QStringLiteral("SELECT CODEMOD FROM %1 ORDER BY CODEMOD LIMIT %2 OFFSET %3")
                                   .arg(session.table)
                                   .arg(n)
                                   .arg(skip));
        for (; !rs.EOF(); rs.MoveNext())
            rows << rs[0].Value().toString();
        return rows;
    }
    QStringList listRows(const QString& file) const
    {
        QStringList rows;
        dao::Database d = dao::OpenDatabase(file, testsupport::programConnect());
        // Each row comes back as "NAME|code" and is sorted on that joined text. Expected rows are
        // therefore built in the same form, such as "MY LIST|" followed by a code.
        dao::Recordset rs = d.OpenRecordset("SELECT tagname || '|' || tagcodemod FROM taglist ORDER BY 1");
        for (; !rs.EOF(); rs.MoveNext())
            rows << rs[0].Value().toString();
        return rows;
    }
    // Types the name into the box and clicks the save button; by default the success message is
    // expected. A caller passes another answer when the save is meant to be refused or to fail.
    void save(frmListSave& w, const QString& name, const QString& answer = "Tag list save complete.")
    {
        w.Text2->setText(name);
        seam.expectMsgBox(answer, vbOKOnly);
        w.btn_Click(7);
    }
    static void choose(QComboBox* box, const QString& name)
    {
        // An ASSERT in a void helper only returns from the helper, but it still marks the test
        // failed and names the missing entry.
        const int i = box->findText(name);
        ASSERT_GE(i, 0) << qPrintable(name);
        box->setCurrentIndex(i);
    }
    // A prior year's list file of the given name in a folder of its own.
    QString priorFile(const QString& name, const std::vector<std::pair<QString, QString>>& rows)
    {
        // Builds a fresh database holding just a taglist table with the given rows. It is closed
        // before the path is returned, so the window can open the finished file.
        const QString path = prior.filePath(name);
        dao::Database d = dao::CreateDatabase(path);
        d.Execute("CREATE TABLE taglist ( tagname Text (15),tagcodemod Text (8))");
        for (const auto& [n, c] : rows)
            d.Execute("INSERT INTO taglist VALUES (?, ?)", {n, c});
        d.Close();
        return path;
    }
    static QStringList entries(const QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    static void expectListsEnabled(frmListSave& w, bool enabled)
    {
        // The two list boxes and buttons 11, 10 and 4 follow whether any lists are shown. The save
        // button must stay enabled either way, because saving is how the first list gets made.
        for (QWidget* c : std::initializer_list<QWidget*>{w.Combo1, w.Combo2, w.btn(11), w.btn(10), w.btn(4)})
            EXPECT_EQ(c->isEnabled(), enabled) << qPrintable(c->objectName());
        EXPECT_TRUE(w.btn(7)->isEnabled());
    }

    // The session the program was started on; its table name drives every tag query.
    testsupport::FirstSession session;
    // Holds the prior-year list files, apart from the program's own folder.
    QTemporaryDir prior;
};

// Saving with nothing tagged is refused, and nothing is created on disk. A real save trims the
// name and turns it upper case, and it fills only the taglist table. The box keeps what was typed,
// and the lists become usable.
TEST_F(ListSaveTest, AFreshFolderHasNoListsAndSavingNothingMakesNoFile)
{
    QDir(folder.file("backup")).removeRecursively();
    frmListSave& w = open(true);
    EXPECT_EQ(w.Caption(), "Save / Load Tagged List");
    expectListsEnabled(w, false);
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_EQ(w.Text2->maxLength(), 15);
    save(w, "first", "There were no codes tagged");
    // The refused save must not even create the backup folder.
    EXPECT_FALSE(QFileInfo::exists(folder.file("backup")));

    tag(someCodes(3));
    save(w, " my list ");
    ASSERT_TRUE(QFileInfo::exists(listFile()));
    dao::Database lists = dao::OpenDatabase(listFile(), testsupport::programConnect());
    EXPECT_TRUE(lists.hasTable("taglist"));
    // A file made by saving holds only taglist, while the file made by a prior-year load later
    // gets export as well.
    EXPECT_FALSE(lists.hasTable("export"));
    lists.Close();
    QStringList expected;
    for (const QString& c : someCodes(3))
        expected << "MY LIST|" + c;
    EXPECT_EQ(listRows(listFile()), expected);
    EXPECT_EQ(w.Text2->text(), " my list ");
    expectListsEnabled(w, true);
    EXPECT_EQ(entries(w.Combo1), QStringList({"MY LIST"}));
}

// Names are trimmed and turned upper case before they are compared. Quotes and apostrophes go in
// as text, not as part of the statement.
TEST_F(ListSaveTest, NamesAreTakenTrimmedInUpperCaseAndBoundAsTheyStand)
{
    tag(someCodes(2));
    frmListSave& w = open(true);
    save(w, " my list ");
    // "My List" trims and turns upper case to "MY LIST", which already exists, so the save is
    // refused as a duplicate.
    save(w, "My List", "This taglist already exists.  Provide a unique name for this taglist.");
    // A name of blanks only trims to nothing and is refused before any save.
    w.Text2->setText("   ");
    seam.expectMsgBox("Enter a name for the list being saved.", vbOKOnly);
    w.btn_Click(7);
    save(w, "O'BRIEN");
    save(w, "say \"hi\"");
    EXPECT_EQ(entries(w.Combo2), QStringList({"MY LIST", "O'BRIEN", "SAY \"HI\""}));

    // Clearing all tags first makes the load itself the only source of the tags checked next.
    tag({});
    choose(w.Combo1, "O'BRIEN");
    seam.expectMsgBox("Tagged list load complete.", vbOKOnly);
    w.btn_Click(11);
    EXPECT_EQ(tagged(), someCodes(2));

    for (const QString& name : {QString("O'BRIEN"), QString("SAY \"HI\"")}) {
        choose(w.Combo2, name);
        seam.expectMsgBox("List deleted.", vbOKOnly);
        w.btn_Click(4);
    }
    EXPECT_EQ(entries(w.Combo1), QStringList({"MY LIST"}));
}

// The box holds at most 15 characters, so of the 17 keys typed only the first 15 are kept.
TEST_F(ListSaveTest, ASixteenthCharacterCannotBeTyped)
{
    frmListSave& w = open(true);
    QTest::keyClicks(w.Text2, "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(w.Text2->text(), "ABCDEFGHIJKLMNO");
}

// Loading a list replaces all tags with the list's codes. A code the session does not hold is
// skipped.
TEST_F(ListSaveTest, ApplyReplacesTheSessionsTagsWithTheListsCodes)
{
    const QStringList listed = someCodes(4);
    tag(listed);
    frmListSave& w = open(true);
    save(w, "four");
    // A code the session lacks is skipped; tags set by hand are cleared.
    {
        // The braces end this handle's scope before the window reads the file again.
        dao::Database lists = dao::OpenDatabase(listFile(), testsupport::programConnect());
        lists.Execute("INSERT INTO taglist VALUES ('FOUR', 'ZZZZZ')");
    }
    // Offset 100 picks codes outside the four listed, so any hand tag left behind would show up in
    // tagged().
    const QStringList byHand = someCodes(2, 100);
    tag(byHand);
    choose(w.Combo1, "FOUR");
    seam.expectMsgBox("Tagged list load complete.", vbOKOnly);
    w.btn_Click(11);
    EXPECT_EQ(tagged(), listed);
}

// An unknown name typed into the box is refused with the tags untouched. A known list still loads
// into the session's table while the main screen shows the other view.
TEST_F(ListSaveTest, ApplyRefusesAnUnlistedNameAndWorksOnTheSessionInAnyView)
{
    tag(someCodes(2));
    frmListSave& w = open(true);
    save(w, "two");
    tag({someCodes(1, 50)});
    {
        // The blocker stops the combo's signals, so only its index changes and no handler of the
        // main screen runs.
        const QSignalBlocker block(main->cmboCurrentView);
        main->cmboCurrentView->setCurrentIndex(1);  // "KELVA OPPS"
    }
    // The box is made editable only to enter text that none of its entries has.
    w.Combo1->setEditable(true);  // a name that is no entry of the list
    w.Combo1->setEditText("NOPE");
    seam.expectMsgBox("Invalid list entered", vbOKOnly);
    w.btn_Click(11);
    EXPECT_EQ(tagged(), someCodes(1, 50));
    w.Combo1->setEditable(false);
    choose(w.Combo1, "TWO");
    seam.expectMsgBox("Tagged list load complete.", vbOKOnly);
    w.btn_Click(11);
    EXPECT_EQ(tagged(), someCodes(2));
}

// The trigger counts inserts and aborts the third. With five codes, the save of "TWO" writes two
// rows and then fails, and the test checks that neither row remains and the name is not offered.
TEST_F(ListSaveTest, AFailedSaveLeavesNoRowUnderTheName)
{
    tag(someCodes(5));
    frmListSave& w = open(true);
    save(w, "one");
    {
        dao::Database lists = dao::OpenDatabase(listFile(), testsupport::programConnect());
        lists.Execute("CREATE TABLE counter (n INTEGER)");
        lists.Execute("INSERT INTO counter VALUES (0)");
        lists.Execute(
            "CREATE TRIGGER third BEFORE INSERT ON taglist BEGIN UPDATE counter SET n = n + 1; "
            "SELECT RAISE(ABORT, 'refused') WHERE (SELECT n FROM counter) = 3; END");
    }
    save(w, "two", "An error occurred in save attempt.  Please call support at " + supportPhone());
    EXPECT_EQ(listRows(listFile()).filter("TWO|").size(), 0);
    EXPECT_EQ(entries(w.Combo1), QStringList({"ONE"}));
    // With the trigger gone, the same save writes all five rows.
    dao::OpenDatabase(listFile(), testsupport::programConnect()).Execute("DROP TRIGGER third");
    save(w, "two");
    EXPECT_EQ(listRows(listFile()).filter("TWO|").size(), 5);
}

// The trigger counts only updates that set Tag to '+' and aborts the tenth. A twelve-code list
// therefore fails partway, and the tags must be back to the three set by hand beforehand. The
// abort's own text is what the window shows.
TEST_F(ListSaveTest, AFailedApplyLeavesEveryTagAsItWas)
{
    tag(someCodes(12));
    frmListSave& w = open(true);
    save(w, "twelve");
    const QStringList before = someCodes(3, 200);
    tag(before);
    db().Execute("CREATE TABLE counter (n INTEGER)");
    db().Execute("INSERT INTO counter VALUES (0)");
    db().Execute(QStringLiteral("CREATE TRIGGER tenth BEFORE UPDATE OF Tag ON %1 WHEN NEW.Tag = '+' BEGIN "
                                "UPDATE counter SET n = n + 1; SELECT RAISE(ABORT, 'tenth refused') "
                                "WHERE (SELECT n FROM counter) = 10; END")
                     .arg(session.table));
    choose(w.Combo1, "TWELVE");
    seam.expectMsgBox("tenth refused", vbOKOnly);
    w.btn_Click(11);
    EXPECT_EQ(tagged(), before);
}

// Deleting with no list chosen is refused. Deleting one of two lists leaves the controls enabled
// with the delete box empty. Deleting the last list disables everything except save, and a new
// save enables them again.
TEST_F(ListSaveTest, DeletingTheLastListDisablesTheListsButNotSave)
{
    tag(someCodes(2));
    frmListSave& w = open(true);
    save(w, "a");
    save(w, "b");
    w.Combo2->setCurrentIndex(-1);
    seam.expectMsgBox("Enter a list to delete. ", vbOKOnly);
    w.btn_Click(4);
    choose(w.Combo2, "A");
    seam.expectMsgBox("List deleted.", vbOKOnly);
    w.btn_Click(4);
    expectListsEnabled(w, true);
    EXPECT_EQ(w.Combo2->currentText(), "");
    choose(w.Combo2, "B");
    seam.expectMsgBox("List deleted.", vbOKOnly);
    w.btn_Click(4);
    for (QWidget* c : std::initializer_list<QWidget*>{w.Combo1, w.Combo2, w.btn(11), w.btn(10), w.btn(4)})
        EXPECT_FALSE(c->isEnabled()) << qPrintable(c->objectName());
    EXPECT_TRUE(listRows(listFile()).isEmpty());
    save(w, "c");
    expectListsEnabled(w, true);
}

// Button 5 loads a prior year's file through the file dialog and shows that file's names, one
// entry per name. Its lists can then be applied. Delete still works only on the current file, and
// button 10 switches back to the current lists.
TEST_F(ListSaveTest, PriorYearListsAreShownAppliedAndLeftForTheCurrentOnes)
{
    tag(someCodes(2));
    frmListSave& w = open(true);
    save(w, "current");
    const QString file = priorFile(
        "TAGLIST.MDB", {{"OLD", someCodes(1, 10)[0]}, {"OLD", someCodes(1, 11)[0]}, {"ONLY OLD", someCodes(1, 12)[0]}});
    seam.answerFileDialog(file);
    seam.expectMsgBox("List(s) loaded", vbOKOnly);
    w.btn_Click(5);
    EXPECT_EQ(entries(w.Combo1), QStringList({"OLD", "ONLY OLD"}));
    EXPECT_EQ(w.listSource(), file);
    EXPECT_EQ(seam.calls("FileOpen").back().title, "Select the file to import the list from.");

    choose(w.Combo1, "OLD");
    seam.expectMsgBox("Tagged list load complete.", vbOKOnly);
    w.btn_Click(11);
    // OLD's two rows are the 11th and 12th codes, and those are exactly the codes tagged.
    EXPECT_EQ(tagged(), QStringList({someCodes(1, 10)[0], someCodes(1, 11)[0]}));

    // A name that only the prior year's file holds is not deleted from the current file.
    const QStringList current = listRows(listFile());
    // ONLY OLD is in the prior file, but the current file lacks it, so the delete is refused and
    // the current rows stay the same.
    choose(w.Combo2, "ONLY OLD");
    seam.expectMsgBox("Invalid list entered", vbOKOnly);
    w.btn_Click(4);
    EXPECT_EQ(listRows(listFile()), current);

    seam.expectMsgBox("List(s) loaded", vbOKOnly);
    w.btn_Click(10);
    EXPECT_EQ(entries(w.Combo1), QStringList({"CURRENT"}));
    choose(w.Combo1, "CURRENT");
    seam.expectMsgBox("Tagged list load complete.", vbOKOnly);
    w.btn_Click(11);
    EXPECT_EQ(tagged(), someCodes(2));
}

// The prior-year file is checked before it is loaded. A file with another name is refused. A
// cancelled dialog shows two messages. A file the open fails on is named in the error. The current
// year's own file is refused too.
TEST_F(ListSaveTest, PriorYearChoicesThatAreRefusedOrFail)
{
    QDir(folder.file("backup")).removeRecursively();
    frmListSave& w = open(true);
    seam.answerFileDialog(priorFile("lists.mdb", {}));
    seam.expectMsgBox("You can only import from an KELVA Morvex main database.", vbOKOnly);
    w.btn_Click(5);

    seam.cancelFileDialog();
    seam.expectMsgBox("No list Imported", vbOKOnly);
    seam.expectMsgBox("Cancel was selected.", vbOKOnly);
    w.btn_Click(5);

    // Not one of ours: an old file of that name.
    const QString old = prior.filePath("old/taglist.mdb");
    QDir().mkpath(QFileInfo(old).path());
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("Standard Jet DB").leftJustified(4096, '\0'));
    f.close();
    // Remembers the working directory, so the test can check that the failed import puts it back
    // as it was.
    const QString here = QDir::currentPath();
    seam.answerFileDialog(old);
    seam.expectMsgBox("Error Opening " + old, vbOKOnly);
    // Answers the error message box with OK.
    seam.answerMsgBox(vbOK);
    w.btn_Click(5);
    EXPECT_EQ(QDir::currentPath(), here);

    // With no current file the load creates it, empty, with both tables.
    const QString file = priorFile("taglist.mdb", {{"OLD", "99213"}});
    seam.answerFileDialog(file);
    seam.expectMsgBox("List(s) loaded", vbOKOnly);
    w.btn_Click(5);
    ASSERT_TRUE(QFileInfo::exists(listFile()));
    {
        dao::Database lists = dao::OpenDatabase(listFile(), testsupport::programConnect());
        EXPECT_TRUE(lists.hasTable("export"));
        EXPECT_TRUE(lists.hasTable("taglist"));
    }
    EXPECT_TRUE(listRows(listFile()).isEmpty());

    // The current lists file, reached through folder.path() instead of listFile().
    seam.answerFileDialog(folder.path() + "/backup/taglist.mdb");
    seam.expectMsgBox("You cannot import the current year tablist", vbOKOnly);
    w.btn_Click(5);
    // After the refusal the checkbox is clear, and the window still reads the current file.
    EXPECT_EQ(platform::checkValue(w.Check1), 0);
    EXPECT_EQ(w.listSource(), listFile());
}

// A saved lists file without its table, or damaged: the window says so naming the file, shows no lists and
// goes on (the program never ends over it), and the file stays as it was.
TEST_F(ListSaveTest, AnUnreadableListFileIsNamedAndTheWindowGoesOn)
{
    // Each case supplies a name for the trace, a way to write the bad file, and text the message
    // must contain.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* cause;
    };
    const Case cases[] = {
        {"WithoutItsTable",
         [](const QString& path) {
             dao::Database d = dao::CreateDatabase(path);
             d.Execute("CREATE TABLE export (a Text (5))");
             d.Close();
         },
         "taglist"},
        {"Damaged",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("not a database at all").leftJustified(8192, 'x'));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new file in a backup folder that may not exist yet.
        QFile::remove(listFile());
        QDir().mkpath(QFileInfo(listFile()).path());
        c.make(listFile());
        QFile before(listFile());
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // The file's bytes are kept so the test can prove that opening the window changed nothing
        // in it.
        const QByteArray bytes = before.readAll();
        before.close();

        // The read error shows while the window opens, so its answer is queued before open().
        seam.answerMsgBox(vbOK);
        frmListSave& w = open();
        const QString shown = seam.messages().last();
        EXPECT_TRUE(shown.startsWith("The saved tag lists in '" + listFile() + "' cannot be read: "))
            << qPrintable(shown);
        EXPECT_TRUE(shown.contains(c.cause)) << qPrintable(shown);
        EXPECT_FALSE(programEnded());
        expectListsEnabled(w, false);
        EXPECT_EQ(w.Combo1->count(), 0);
        QFile after(listFile());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);
        // Unloading lets the next case open a fresh window on its own file.
        w.Unload();
    }
}

// Uses the real click() and tab change instead of calling the handlers. Button 6 then closes the
// window, and the window must no longer be loaded after settle().
TEST_F(ListSaveTest, GoesThroughTheSignals)
{
    tag(someCodes(1));
    frmListSave& w = open(true);
    w.SSTab1->setCurrentIndex(1);
    w.Text2->setText("sig");
    seam.expectMsgBox("Tag list save complete.", vbOKOnly);
    w.btn(7)->click();
    EXPECT_EQ(entries(w.Combo1), QStringList({"SIG"}));
    w.btn(6)->click();
    settle();
    EXPECT_FALSE(forms().loadedByName("frmListSave"));
}

}  // namespace

/*
 * Tests creating sessions through the new-session window, and deleting and renaming them through
 * the drop/rename window, on sample data with "Sample" current and "Coast" beside it. Expected
 * message boxes are queued on `seam` before the action that raises them. `state()` captures
 * SESCOUNT, the table names, the main window's session list and each SESSIONS row's table. A
 * refused or failed action must leave that snapshot unchanged. Successful actions are checked in
 * the database, in the main window's list, and in the main window keeping the current session and
 * record. The memory test repeats one Continue under a sweep of memory limits and accepts only
 * all-or-nothing outcomes.
 */
#include "NewSessionMessages.h"
#include "sessions/KelvaFixture.h"

#include "app/frmExpireMsg.h"
#include "db/sessions.h"
#include "sessions/frmDropSession.h"
#include "sessions/frmNewSession.h"
#include "support/MemoryShortage.h"

#include <QRegularExpression>

namespace {

const QString kQuote = QStringLiteral("Session name can not contain quotation marks.  Please re-enter.");
const QString kBlank = QStringLiteral("New Session Name cannot be blank.");
// Message texts are compared character for character with what the windows raise, so any change to
// a window's wording must be copied here.
const QString kLastChance = QStringLiteral(
    "This is your last chance to cancel this procedure.  Clicking on OK will permenantly remove the selected "
    "session.");
// The confirmation names the session it removes.
QString lastChance(const QString& session)
{
    // The confirmation appends two CR/LF pairs, then "Session: " and the session's name.
    return kLastChance + QStringLiteral("\r\n\r\nSession: ") + session;
}
const QString kSelectToDelete = QStringLiteral("Select a session to delete");
const QString kOnlySession = QStringLiteral(
    "You must have at least one available session at all times.  If you want to delete the available session you "
    "must first create a new working session.");

// "Sample" (current) and "Coast" on the sample data; the main window on 99213.
class SessionListTest : public KelvaFixture {
protected:
    // Returns the main window's session combo in its own order, so index 0 is the "< - Make New
    // Session - >" entry.
    QStringList listed() const
    {
        QStringList items;
        for (int i = 0; i < main->Combo1->count(); ++i)
            items << main->Combo1->itemText(i);
        return items;
    }
    // Every column of a session row but Session and SESTAB.
    QStringList settingsOf(const QString& name) const
    {
        // Index 1 is removed before index 0: removing 0 first would shift the other columns down
        // and drop the wrong one.
        QStringList cells = sessionRow(name).split('|');
        cells.removeAt(1);
        cells.removeAt(0);
        return cells;
    }
    QStringList columnsOf(const QString& table) const
    {
        QStringList names;
        dao::Database d = db();
        // Field names are read in table-definition order, so comparing two lists also checks the
        // column order.
        for (const dao::FieldDef& f : d.tableDef(table).fields)
            names << f.name;
        return names;
    }
    bool tableExists(const QString& table) const { return db().hasTable(table); }
    // The name page of the new-session window, the name typed, Continue.
    frmNewSession& createNamed(const QString& name, const QString& copyOf = QString())
    {
        // Option 0 copies from the session named in the combo; without a source, the window's
        // default option is kept.
        frmNewSession& w = load<frmNewSession>();
        if (!copyOf.isEmpty()) {
            platform::setOptionValue(w.Option1(0), true);
            platform::setComboText(w.Combo1, copyOf);
        }
        // The first Continue moves to the name page and the second submits the name.
        w.cmd_Click(1);
        w.Text1->setText(name);
        w.cmd_Click(1);
        // The window is returned so a test can inspect a refused name and back out of it.
        return w;
    }
    QString state() const
    {
        return QStringList{parms("SESCOUNT").toString(), db().TableNames().join(','), listed().join(','),
                           db().scalar("SELECT group_concat(Session || ':' || SESTAB) FROM SESSIONS").toString()}
            .join(" / ");
    }
    // Reads CODEMOD from the main window's current record, to show that creating or deleting a
    // session did not move it off 99213.
    QString code() { return main->Data1.Recordset()["CODEMOD"].Value().toString(); }
};

TEST_F(SessionListTest, NewSessionsCopyTheirSourceWhole)
{
    dao::Database d = db();
    // Coast's table DATA0002 and its session row are altered first, including embedded quotes, so
    // a copy that dropped or mangled anything would differ.
    d.Execute("UPDATE DATA0002 SET Tag = '+', S1 = 12.5, NOTES = 'see ''this''' WHERE CODEMOD = '99213'");
    setSession("S1NAME = 'Contract', OPTName = 'Mine', selectzip = '01155', rualind = 'R', GDEC = -1", "Coast");
    // The first case copies Coast into DATA0003; the second has no source and copies DATA0000 into
    // DATA0004, with settings taken from the Default row.
    for (const auto& [source, table, from] : {std::tuple{QString("Coast"), QString("DATA0003"), QString("DATA0002")},
                                              std::tuple{QString(), QString("DATA0004"), QString("DATA0000")}}) {
        SCOPED_TRACE(qPrintable(table));
        const QString name = source.isEmpty() ? "From Default" : "Copy of Coast";
        seam.expectMsgBox(kCreated, vbOKOnly);
        createNamed(name, source);
        EXPECT_FALSE(platform::forms().isLoaded<frmNewSession>());
        EXPECT_EQ(session("SESTAB", name).toString(), table);
        EXPECT_EQ(testsupport::tableRows(d, table), testsupport::tableRows(d, from));
        EXPECT_EQ(columnsOf(table), columnsOf("DATA0000"));
        const auto indexes = d.tableDef(table).indexes;
        ASSERT_EQ(indexes.size(), 1u);
        EXPECT_EQ(indexes[0].name, "CODEMODIndexx");
        EXPECT_EQ(indexes[0].fields, QStringList{"CODEMOD"});
        EXPECT_EQ(settingsOf(name), settingsOf(source.isEmpty() ? "Default" : source));
        EXPECT_EQ(listed().last(), name);
        EXPECT_EQ(g().CurSesName, "Sample");
        EXPECT_EQ(main->CurrentSession().get(db::SessionRow::Session), "Sample");
        EXPECT_EQ(code(), "99213");
    }
    // The new table is numbered by SESCOUNT, and SESCOUNT then becomes one more. From 3, the two
    // copies get DATA0003 and DATA0004 and end at 5.
    EXPECT_EQ(parms("SESCOUNT").toLongLong(), 5);
}

TEST_F(SessionListTest, NewSessionNames)
{
    struct Case {
        QString name;
        QString message;  // empty: created
    };
    // Names already in use are matched regardless of case, and "Default" and the list's make-new
    // entry count as in use.
    const Case cases[] = {
        {QString(51, 'n'), ""},  // the box keeps 50
        {"", kBlank},           {" ", kBlank},       {"say \"hi\"", kQuote}, {"Coast", kInUse},
        {"COAST", kInUse},      {"Default", kInUse}, {"default", kInUse},    {"< - Make New Session - >", kInUse},
        {"O'Brien", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        const QString before = state();
        seam.expectMsgBox(c.message.isEmpty() ? kCreated : c.message, vbOKOnly);
        frmNewSession& w = createNamed(c.name);
        if (c.message.isEmpty()) {
            EXPECT_EQ(listed().last(), c.name.left(50));
            EXPECT_FALSE(session("SESTAB", c.name.left(50)).isNull());
        } else {
            EXPECT_EQ(state(), before);
            // After a refusal, the name frame is still shown with the typed name, so the user can
            // correct it.
            EXPECT_TRUE(w.Frame3->isVisible() || !w.Frame3->isHidden());
            EXPECT_EQ(w.Text1->text(), c.name);
            // Index 0 leaves the window before the next case.
            w.cmd_Click(0);
        }
        settle();
    }
    // An apostrophe is accepted, and the name goes unchanged into both the global and the CURSES
    // parameter.
    choose("O'Brien");
    EXPECT_EQ(g().CurSesName, "O'Brien");
    EXPECT_EQ(parms("CURSES").toString(), "O'Brien");
}

TEST_F(SessionListTest, AFailedCreationLeavesNothingAndALeftOverTableIsPassedOver)
{
    dao::Database d = db();
    const struct {
        const char* trigger;
    } failures[] = {{"CREATE TRIGGER fail BEFORE INSERT ON SESSIONS BEGIN SELECT RAISE(ABORT, 'no row'); END"},
                    {"CREATE TRIGGER fail BEFORE UPDATE ON PARMS_CL BEGIN SELECT RAISE(ABORT, 'no count'); END"}};
    for (const auto& f : failures) {
        d.Execute(QString::fromLatin1(f.trigger));
        const QString before = state();
        // One error message is answered OK. Either failure must then leave no row, no count change
        // and no DATA0003 table.
        seam.answerMsgBox(vbOK);
        createNamed("Broken").cmd_Click(0);
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(tableExists("DATA0003"));
        d.Execute("DROP TRIGGER fail");
        settle();
    }
    // A table under the next number that no session names.
    d.Execute("UPDATE PARMS_CL SET SESCOUNT = 7");
    // With SESCOUNT at 7 and DATA0007 already present but named by no session, creation passes to
    // DATA0008 and leaves SESCOUNT at 9.
    db::createSessionCodeTable(d, "DATA0007", "DATA0000");
    main->Data2.Refresh();
    seam.expectMsgBox(kCreated, vbOKOnly);
    createNamed("Next");
    EXPECT_EQ(session("SESTAB", "Next").toString(), "DATA0008");
    EXPECT_EQ(parms("SESCOUNT").toLongLong(), 9);
}

// Continue with too little memory, from none to enough: the session is made whole or not at all, a failure is
// told and the program goes on (never the unhandled error that ends it), also where it came after the copy, in
// the reading of the lists; the current session stays current.
TEST_F(SessionListTest, AContinueWithTooLittleMemoryIsToldAndTheProgramGoesOn)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    frmNewSession& w = load<frmNewSession>();
    w.cmd_Click(1);
    w.Text1->setText("Next");
    // The count is saved, so each attempt can be undone back to the same starting database.
    const dao::Variant count = parms("SESCOUNT");
    // This is the outcome expected when memory suffices: made in full, listed, Sample still
    // current and the created message.
    const QString through = "made | listed | Sample | " + kCreated;
    const ShortageSweep sweep = sweepShortage(
        [&] {
            // Every message box is declined, so an out-of-memory message cannot hold up the
            // attempt.
            seam.declineEveryMsgBox();
            w.cmd_Click(1);
        },
        [&] {
            QStringList said;
            dao::Database d = db();
            const dao::Variant table = session("SESTAB", "Next");
            // The outcome is described as one of: not made, a table without its row, made, or made
            // in part.
            if (table.isNull())
                said << (tableExists("DATA0003") ? "a table without its row" : "not made");
            else if (testsupport::tableRows(d, table.toString()) == testsupport::tableRows(d, "DATA0000"))
                said << "made";
            else
                said << "made in part";
            if (listed().contains("Next"))
                said << "listed";
            const QString current = main->CurrentSession().get(db::SessionRow::Session);
            // If the main window's current session and the global disagree, the description shows
            // both.
            said << (current == g().CurSesName ? current : current + " beside " + g().CurSesName);
            said << seam.messages();
            // The next try starts from the same database (the file is shared with this child).
            if (!table.isNull())
                d.Execute("DROP TABLE IF EXISTS " + table.toString());
            d.Execute("DELETE FROM SESSIONS WHERE Session = 'Next'");
            d.Execute("UPDATE PARMS_CL SET SESCOUNT = ?", {count});
            return said.join(" | ");
        },
        through, rlim_t(64) << 20, 256 << 10);
    ASSERT_TRUE(sweep.through) << describe(sweep);
    // Any other outcome must be not made, or made with or without the list entry. Sample must
    // still be current, and at least one Out of memory message must have been raised.
    const QRegularExpression told("^(not made|made( \\| listed)?) \\| Sample( \\| Out of memory)+$");
    for (auto it = sweep.rooms.cbegin(); it != sweep.rooms.cend(); ++it)
        EXPECT_TRUE(it.key() == through || told.match(it.key()).hasMatch()) << describe(sweep);
}

TEST_F(SessionListTest, MakeNewSessionOpensTheWindowAndKeepsTheCurrentSession)
{
    // Index 0 is the make-new entry: picking it opens the window, and the combo goes back to
    // showing Sample.
    platform::setListIndex(main->Combo1, 0);
    EXPECT_TRUE(platform::forms().isLoaded<frmNewSession>());
    EXPECT_EQ(main->Combo1->currentText(), "Sample");
    frmNewSession& w = load<frmNewSession>();
    EXPECT_EQ(w.Caption(), g().AppTitle + " Create New KELVA Session");
    // Option 1, not copying, is the default, so the source combo is hidden; it offers the two
    // existing sessions.
    EXPECT_TRUE(w.Option1(1)->isChecked());
    EXPECT_FALSE(w.Combo1->isVisibleTo(&w));
    EXPECT_EQ(w.Combo1->count(), 2);
    // Shown and activated, outside the notice's dates: no notice.
    EXPECT_EQ(w.LoadChk->text(), "2");
    EXPECT_TRUE(seam.calls("ShowModal").empty());
}

TEST_F(SessionListTest, TheDataAgeNoticeComesOncePerOpening)
{
    // The clock is set inside the notice's dates; two activations of one window must show the
    // modal notice only once.
    seam.setNow(QDateTime(QDate(2014, 11, 15), QTime(9, 0)));
    frmNewSession& w = load<frmNewSession>();
    seam.onModal<frmExpireMsg>([](frmExpireMsg& n) { n.Unload(); });
    w.Form_Activate();
    w.Form_Activate();
    EXPECT_EQ(seam.calls("ShowModal").size(), 1u);
}

TEST_F(SessionListTest, DeleteDropsTheTableAndTheRowOnly)
{
    frmDropSession& w = load<frmDropSession>();
    EXPECT_EQ(w.Caption(), "Drop / Rename Session");
    // The current session Sample is not offered for deletion, so only Coast is listed.
    EXPECT_EQ(w.Combo1->count(), 1);
    EXPECT_EQ(w.Combo1->itemText(0), "Coast");
    EXPECT_EQ(w.Combo2->count(), 1);
    // Field 19 of the main window's record is saved to check that deleting a session leaves that
    // record alone.
    const double fee = main->Data1.Recordset().Fields(19).Value().toDouble();

    // Cancel in the confirmation.
    const QString before = state();
    // Command 1 starts deletion, command 2 confirms it and command 4 renames.
    w.Command1_Click(1);
    platform::setListIndex(w.Combo1, 0);
    seam.expectMsgBox(lastChance("Coast"), vbOKCancel, vbCancel);
    w.Command1_Click(2);
    EXPECT_FALSE(platform::forms().isLoaded<frmDropSession>());
    // Cancel in the last-chance box closes the window and leaves everything as it was.
    EXPECT_EQ(state(), before);
    settle();

    frmDropSession& again = load<frmDropSession>();
    again.Command1_Click(1);
    seam.expectMsgBox(kSelectToDelete, vbOKOnly);
    again.Command1_Click(2);  // nothing chosen: says so, deletes nothing
    EXPECT_EQ(state(), before);
    platform::setListIndex(again.Combo1, 0);
    seam.expectMsgBox(lastChance("Coast"), vbOKCancel, vbOK);
    again.Command1_Click(2);
    EXPECT_FALSE(tableExists("DATA0002"));
    EXPECT_TRUE(session("SESTAB", "Coast").isNull());
    EXPECT_EQ(listed(), (QStringList{"< - Make New Session - >", "Sample"}));
    EXPECT_EQ(g().CurSesName, "Sample");
    EXPECT_EQ(main->CurrentSession().get(db::SessionRow::Session), "Sample");
    EXPECT_EQ(code(), "99213");
    EXPECT_EQ(main->Data1.Recordset().Fields(19).Value().toDouble(), fee);
    // Deleting drops the table and the row, but SESCOUNT stays at 3.
    EXPECT_EQ(parms("SESCOUNT").toLongLong(), 3);
    settle();

    // Only the current session is left.
    frmDropSession& last = load<frmDropSession>();
    // No session is offered for renaming, so rename says so, and delete refuses to remove the last
    // available session.
    seam.expectMsgBox("Select a session to rename", vbOKOnly);
    last.Command1_Click(4);
    seam.expectMsgBox(kOnlySession, vbOKOnly);
    last.Command1_Click(1);
    EXPECT_FALSE(platform::forms().isLoaded<frmDropSession>());
}

TEST_F(SessionListTest, AFailedDeleteKeepsTableAndRow)
{
    // The trigger aborts the SESSIONS delete after the user has confirmed, and the error message
    // is answered OK.
    db().Execute("CREATE TRIGGER fail BEFORE DELETE ON SESSIONS BEGIN SELECT RAISE(ABORT, 'kept'); END");
    const QString before = state();
    frmDropSession& w = load<frmDropSession>();
    w.Command1_Click(1);
    platform::setListIndex(w.Combo1, 0);
    seam.expectMsgBox(lastChance("Coast"), vbOKCancel, vbOK);
    seam.answerMsgBox(vbOK);
    w.Command1_Click(2);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(tableExists("DATA0002"));
}

TEST_F(SessionListTest, ASessionThatBecameCurrentIsNeitherDeletedNorRenamed)
{
    frmDropSession& w = load<frmDropSession>();
    w.Command1_Click(1);
    platform::setListIndex(w.Combo1, 0);
    platform::setListIndex(w.Combo2, 0);
    w.Text1->setText("Other");
    // Coast is picked in both lists and then made current in the main window, so neither the
    // delete nor the rename may touch it.
    choose("Coast");
    const QString before = state();
    seam.expectMsgBox(kSelectToDelete, vbOKOnly);
    w.Command1_Click(2);
    seam.expectMsgBox("Select a session to rename", vbOKOnly);
    w.Command1_Click(4);
    EXPECT_EQ(state(), before);
}

TEST_F(SessionListTest, RenameNames)
{
    seam.expectMsgBox(kCreated, vbOKOnly);
    createNamed("foo");
    settle();
    struct Case {
        QString from, to, message;  // empty message: renamed
    };
    // The rename box keeps 45 characters, so 46 are stored as 45.
    const Case cases[] = {{"Coast", QString(46, 'r'), ""},  // the box keeps 45
                          {"foo", "", "Enter a new name for the session"},
                          {"foo", "  ", "Enter a new name for the session"},
                          {"foo", "a \"b\"", kQuote},
                          {"foo", "Sample", kInUse},
                          {"foo", "sample", kInUse},
                          {"foo", "Default", kInUse},
                          {"foo", "DEFAULT", kInUse},
                          {"foo", "< - Make New Session - >", kInUse},
                          {"foo", "Foo", ""},
                          {"Foo", " O'Brien ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.to));
        const QString before = state();
        frmDropSession& w = load<frmDropSession>();
        platform::setComboText(w.Combo2, c.from);
        w.Text1->setText(c.to);
        if (!c.message.isEmpty())
            seam.expectMsgBox(c.message, vbOKOnly);
        w.Command1_Click(4);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(platform::forms().isLoaded<frmDropSession>());
            const QString stored = c.to.left(45);
            EXPECT_FALSE(session("SESTAB", stored).isNull());
            EXPECT_EQ(listed().last(), stored);
            EXPECT_EQ(listed().indexOf(c.from), -1);
        } else {
            EXPECT_EQ(state(), before);
            EXPECT_TRUE(platform::forms().isLoaded<frmDropSession>());
            w.Command1_Click(0);
        }
        settle();
    }
    // Renaming changes only the name: the table made for "foo" at SESCOUNT 3 is still DATA0003.
    EXPECT_EQ(session("SESTAB", " O'Brien ").toString(), "DATA0003");
    EXPECT_EQ(g().CurSesName, "Sample");
}

}  // namespace

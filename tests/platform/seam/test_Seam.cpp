/*
 * Tests for the seam that stands between the program's procedures and its dialogs, printer and
 * FTP, in two forms. The scripted seam answers message boxes and file dialogs from queued answers,
 * records each call for checking, and reports any unexpected, mismatched or unused answer as a
 * test failure. The real Qt seam and its helpers are checked on screen: filter and help-page text,
 * the width of a message box against its title, file dialog columns under a larger font, and which
 * keys press a message box's buttons.
 */
#include "support/SeamTest.h"

#include "platform/forms/guarded.h"
#include "platform/seam/CommonDialog.h"
#include "platform/ftp/ftp.h"
#include "platform/seam/QtSeam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest-spi.h>

using platform::seam;

namespace {

// A procedure with a question, as the windows write them.
QString deleteSession()
{
    // Asks through whichever seam is installed; only vbNo keeps the session, so any other answer
    // takes the delete path.
    if (seam().MsgBox("Delete session \"Clinic A\"?", vbYesNo + vbQuestion + vbDefaultButton2, "Delete") == vbNo)
        return "kept";
    return "deleted";
}

}  // namespace

class SeamScriptTest : public SeamTest {};

TEST_F(SeamScriptTest, QuestionAnsweredNoTakesTheNoPathAndRecordsTheExactCall)
{
    // answerMsgBox queues only the answer, without checking the call, so the text, flags and title
    // are checked afterwards from the recorded call.
    seam.answerMsgBox(vbNo);
    EXPECT_EQ(deleteSession(), "kept");
    ASSERT_EQ(seam.calls("MsgBox").size(), 1u);
    const auto call = seam.calls("MsgBox").front();
    EXPECT_EQ(call.text, "Delete session \"Clinic A\"?");
    EXPECT_EQ(call.flags, vbYesNo + vbQuestion + vbDefaultButton2);
    EXPECT_EQ(call.title, "Delete");

    // expectMsgBox checks the text and flags when the box is asked and answers vbYes, so the same
    // procedure now takes the other path.
    seam.expectMsgBox("Delete session \"Clinic A\"?", vbYesNo + vbQuestion + vbDefaultButton2, vbYes);
    EXPECT_EQ(deleteSession(), "deleted");
}

TEST(ScriptedSeamSelf, UnexpectedDialogFailsAtOnceAndStopsTheProcedure)
{
    // The expectation passes only if the block reports one nonfatal failure containing the given
    // text; the seam is installed inside the block and the previous one is put back afterwards.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedSeam s;
            auto* previous = platform::setSeam(&s);
            bool after = false;
            platform::guarded([&] {
                // No answer is queued, so the box is reported at once and the procedure is stopped
                // before `after` is set.
                seam().MsgBox("Overwrite the file?", vbYesNo);
                after = true;
            });
            platform::setSeam(previous);
            EXPECT_FALSE(after);
        },
        "Unexpected message box \"Overwrite the file?\"");
}

// verifyNothingLeft reports queued answers that no call used up, with separate wording for message
// boxes and file dialogs.
TEST(ScriptedSeamSelf, AnswersLeftOverFailTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedSeam s;
            s.expectMsgBox("File exported successfully", vbOKOnly);
            s.verifyNothingLeft();
        },
        "left over: File exported successfully");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedSeam s;
            s.answerFileDialog("/tmp/x.csv");
            s.verifyNothingLeft();
        },
        "file dialog answer(s) left over");
}

// The texts differ by one word and the flags by one constant; each mismatch is reported under its
// own heading.
TEST(ScriptedSeamSelf, WrongTextOrFlagsFail)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedSeam s;
            s.expectMsgBox("That isn't a number!", vbOKOnly);
            s.MsgBox("That is not a number!", vbOKOnly, QString());
        },
        "message box text");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedSeam s;
            s.expectMsgBox("That isn't a number!", vbOKOnly);
            s.MsgBox("That isn't a number!", vbExclamation, QString());
        },
        "message box flags");
}

TEST_F(SeamScriptTest, UnhandledFailureShowsTheRunTimeErrorWithTheProgramTitle)
{
    // Text with CRLF pairs and the program's title: the box a guarded procedure shows for an
    // unhandled dao::Error.
    seam.expectMsgBox("Run-time error '3021':\r\n\r\nNo current record.", vbOKOnly, vbOK, QString("KELVA Morvex"));
    int ended = 0;
    // Counts how often guarded ends the procedure; the handler is cleared afterwards so later
    // tests do not call into this lambda.
    platform::setUnhandledErrorHandler([&] { ++ended; });
    platform::guarded([] { throw dao::Error(3021, "No current record."); });
    platform::setUnhandledErrorHandler(nullptr);
    EXPECT_EQ(ended, 1);
}

// A cancel raises error 32755 only while CancelError is set; without it, ShowSave returns and
// FileName keeps its previous value.
TEST_F(SeamScriptTest, CommonDialogCancelRaises32755OnlyWithCancelError)
{
    platform::CommonDialog dlg;
    dlg.Filter = "Excel (*.xls)|*.xls|Comma delimited (*.csv)|*.csv";
    dlg.FileName = "export001.xls";
    dlg.CancelError = true;
    seam.cancelFileDialog();
    try {
        dlg.ShowSave();
        ADD_FAILURE() << "no error on cancel";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number, 32755);
        EXPECT_EQ(e.description, "Cancel was selected.");
    }

    dlg.CancelError = false;
    seam.cancelFileDialog();
    dlg.ShowSave();
    EXPECT_EQ(dlg.FileName, "export001.xls");

    // The second argument answers the filter index as well: 2 picks the "Comma delimited" entry of
    // the filter.
    seam.answerFileDialog("/home/u/fees.csv", 2);
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName, "/home/u/fees.csv");
    EXPECT_EQ(dlg.FileTitle, "fees.csv");
    EXPECT_EQ(dlg.FilterIndex, 2);
    // Both cancelled ShowSave calls are recorded; ShowOpen records the FileName it was shown with
    // as its text.
    EXPECT_EQ(seam.calls("FileSave").size(), 2u);
    EXPECT_EQ(seam.calls("FileOpen").front().text, "export001.xls");
}

TEST_F(SeamScriptTest, PrinterKeepsLinesPerPageAndWritesThePdf)
{
    auto& p = seam.printer();
    p.setFontName("Courier");
    p.setFontSize(10);
    p.Print("KELVA Morvex Fee Report");
    p.Write("Code");
    p.Tab(10);
    p.Write("Fee");
    // "Code" fills columns 1 to 4 and Tab(10) puts "Fee" at column 10; Tab(5) from column 13
    // starts a new line, so "x" gets four leading spaces.
    p.Tab(5);  // already past column 5: column 5 of the next line
    p.Print("x");
    p.NewPage();
    p.Print("page two");
    p.EndDoc();
    ASSERT_EQ(p.printedPages().size(), 2u);
    EXPECT_EQ(p.printedPages()[0], QStringList({"KELVA Morvex Fee Report", "Code     Fee", "    x"}));
    EXPECT_EQ(p.printedPages()[1], QStringList({"page two"}));
    EXPECT_TRUE(QFileInfo(p.outputFile()).size() > 0);
    EXPECT_GT(p.TextHeight(), 0);
}

TEST(QtSeamHelpers, FilterTextAndHelpPages)
{
    // Each description|pattern pair becomes one name filter, with the pattern appended in
    // parentheses even when the description already shows it; ";" between patterns becomes a
    // space.
    EXPECT_EQ(platform::qtNameFilters("Excel (*.xls)|*.xls|Text|*.csv;*.txt"),
              QStringList({"Excel (*.xls) (*.xls)", "Text (*.csv *.txt)"}));
    // The page is built from the base folder, "help", the help file's name without its extension,
    // and the context number.
    EXPECT_EQ(platform::helpPagePath("/opt/kelva", "morvex.chm", 970), "/opt/kelva/help/morvex/970.html");
}

TEST_F(SeamScriptTest, ScriptedFtpServesItsFilesAndRefusesAWrongLogin)
{
    QTemporaryDir dir;
    seam.ftpServer("127.0.0.1", "kelva", "pw");
    seam.ftpFile("/html/kelva/cgi/kelvaupd04.dat", "kelvaupd04.mdb 06/30/2014\r\n");
    // A wrong password gives no connection at all, not one that fails later.
    EXPECT_EQ(seam.FtpConnect("127.0.0.1", "kelva", "wrong"), nullptr);
    auto ftp = seam.FtpConnect("127.0.0.1", "kelva", "pw");
    ASSERT_NE(ftp, nullptr);
    EXPECT_TRUE(ftp->SetCurrentDirectory("/html/kelva/cgi/"));
    EXPECT_TRUE(ftp->GetFile("kelvaupd04.dat", dir.filePath("kelvaupd04.dat"), false));
    // The file is not among the ones the scripted server holds, so GetFile reports failure.
    EXPECT_FALSE(ftp->GetFile("kelvamu.exe", dir.filePath("kelvamu.exe"), true));
    QFile f(dir.filePath("kelvaupd04.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kelvaupd04.mdb 06/30/2014\r\n");
}

TEST(CurlFtp, ServerThatRefusesTheConnectionGivesNoConnection)
{
    // Nothing listens on port 1 of this machine: connecting fails at once.
    EXPECT_EQ(platform::ftpConnect("127.0.0.1", "kelva", "kelva", 1), nullptr);
}

namespace {

// name becomes the suffix of each instantiated test's name; title and prompt are UTF-8.
struct TitleCase {
    const char* name;
    const char* title;
    const char* prompt;
};

class MessageBoxTitleTest : public ::testing::TestWithParam<TitleCase> {};

}  // namespace

// A box whose text is shorter than its title is still wide enough for the title bar to show the title whole.
TEST_P(MessageBoxTitleTest, IsWideEnoughForItsTitle)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(GetParam().title));
    box.setText(QString::fromUtf8(GetParam().prompt));
    box.addButton(QMessageBox::Ok);
    platform::fitTitle(box);
    box.show();
    QApplication::processEvents();
    // The box must be at least as wide as titleBarWidth says the title needs.
    EXPECT_GE(box.width(), platform::titleBarWidth(box.windowTitle()));
    const int plain = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle());
    // titleBarWidth must exceed the title's plain text advance in the application font, so it
    // counts more than the text alone.
    EXPECT_GT(platform::titleBarWidth(box.windowTitle()), plain);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxTitleTest,
    ::testing::Values(TitleCase{"ProgramTitleOverAWord", "KELVA Morvex", "Done"},
                      TitleCase{"ProgramTitleOverAShortLine", "KELVA Morvex", "Select a session to delete"},
                      TitleCase{"LongTitle", "KELVA Morvex\u00AE 2014  KELVA Morvex Locality Selection", "OK?"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file dialogs show the size, type and date of every file whole.
TEST(QtSeamHelpers, FileDialogShowsItsColumnsWhole)
{
    QTemporaryDir dir;
    const std::pair<const char*, int> files[] = {{"export.xls", 909},
                                                 {"a rather long workbook name of a practice.xls", 61440},
                                                 {"fees.mdb", 1500},
                                                 {"notes.txt", 12}};
    for (auto [name, size] : files) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    QFileDialog dialog(nullptr, QStringLiteral("Save As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDirectory(dir.path());
    // At 1.5 times the font, default column widths no longer fit their contents; showColumnsWhole
    // is what has to widen them.
    QFont large = dialog.font();  // a desktop with a larger font
    large.setPointSizeF(large.pointSizeF() * 1.5);
    dialog.setFont(large);
    platform::showColumnsWhole(dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QElapsedTimer waited;
    waited.start();
    // The directory model fills in asynchronously, so events are processed until all four files
    // show or five seconds pass.
    while (view->model()->rowCount(view->rootIndex()) < 4 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 4);
    QApplication::processEvents();
    // What each cell needs: its text with the view's margins, as the view itself measures a column.
    for (int c = 1; c < view->header()->count(); ++c) {
        SCOPED_TRACE(view->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        for (int r = 0; r < 4; ++r) {
            const QModelIndex cell = view->model()->index(r, c, view->rootIndex());
            QStyleOptionViewItem option;
            option.initFrom(view->viewport());
            option.widget = view;
            // Compares each column's width with the width the view's own delegate asks for that
            // cell.
            EXPECT_GE(view->header()->sectionSize(c), view->itemDelegateForIndex(cell)->sizeHint(option, cell).width())
                << cell.data().toString().toStdString();
        }
    }
}

// A message box of the program, by keys: Enter with Ctrl, Shift, Alt or Meta presses none of its buttons, as in
// every window; Enter alone presses the button that has the focus, its default one.
TEST(QtSeamMessageBox, EnterWithAModifierPressesNoButton)
{
    struct Case {
        int buttons;
        int pressed;
    };
    const Case cases[] = {{vbOKOnly + vbInformation, vbOK},
                          {vbYesNo + vbExclamation, vbYes},
                          {vbYesNo + vbQuestion + vbDefaultButton2, vbNo},
                          {vbOKCancel, vbOK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        QStringList closedBy;
        bool done = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Keys are sent only once the box is the active window and has a focus widget; `done`
            // keeps later timer ticks from sending them again.
            if (done || !box || QApplication::activeWindow() != box || !QApplication::focusWidget())
                return;
            done = true;
            for (const Qt::KeyboardModifier modifier :
                 {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier})
                for (const bool keypad : {false, true})
                    if (box->isVisible()) {
                        // Each modifier is tried with Return and with keypad Enter, which also
                        // carries KeypadModifier, and only while the box is still shown.
                        QTest::keyClick(QApplication::focusWidget(), keypad ? Qt::Key_Enter : Qt::Key_Return,
                                        keypad ? modifier | Qt::KeypadModifier : modifier);
                        if (!box->isVisible())
                            closedBy << QString("modifier %1%2").arg(int(modifier), 0, 16).arg(keypad ? " keypad" : "");
                    }
            // A plain Return then presses the focused default button, whose answer must match
            // c.pressed.
            if (box->isVisible())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        poll.start();
        const int answer = platform::QtSeam().MsgBox("Print the report?", c.buttons);
        EXPECT_TRUE(done);
        EXPECT_EQ(closedBy, QStringList()) << "Enter with a modifier pressed a button";
        EXPECT_EQ(answer, c.pressed);
    }
}

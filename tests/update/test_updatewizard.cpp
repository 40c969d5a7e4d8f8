/*
 * Drives the update wizard window through a scripted seam that answers message boxes, file dialogs
 * and shell launches and records each call; ServerTest also runs a local FTP server. On the first
 * page, Next looks for a local update file, then fetches the status file and compares its date
 * with the installed dataupdate to choose the page. Command2 browses for a file, and Command3
 * downloads or copies the update file into the program folder, applies it and ends the program.
 * StatusLine checks the status-line parsing apart from the window.
 */
#include "update/WizardFixture.h"
#include "support/FolderWatch.h"

#include "app/endprogram.h"
#include "update/updateserver.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace updatetest;

namespace {

// Compared exactly with what the wizard shows, so a change of wording on either side breaks the
// tests that expect it.
const QString kNoUpdateFile = "The file selected is not an update data file. Please select a valid update file";
const QString kLocalQuestion =
    "An update file was found in the application directory.  Do you wish to use use this file for updating or "
    "continue with the download wizard? (Selecting 'No' will continue online download process.)";

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The window against the local FTP server.
class ServerTest : public WizardTest {
protected:
    // Points the update server's port at the local server and sends FTP through curl; the proxy
    // variables are cleared so the status check connects directly.
    void SetUp() override
    {
        WizardTest::SetUp();
        ASSERT_TRUE(server.started()) << "python3-pyftpdlib is needed for the update server tests";
        update::updateServer().port = server.port();
        seam.ftpThroughCurl();
        qunsetenv("ftp_proxy");
        qunsetenv("all_proxy");
    }
    LocalFtpServer server;
};

}  // namespace

TEST_F(WizardTest, OpensOnTheFirstPageWithTheLinkAndWithoutNextOrCancel)
{
    frmDataUpdate2& w = wizard();
    EXPECT_EQ(w.Caption(), "Data Update");
    EXPECT_EQ(page(w), "first");
    EXPECT_TRUE(w.btnNext->isHidden());
    EXPECT_TRUE(w.Command1->isHidden());
    EXPECT_EQ(w.Label2->text(), " " + frmDataUpdate2::updateWebPage());
    EXPECT_EQ(w.Label4->text(), "Please visit " + frmDataUpdate2::updateWebPage() + " for updates.");
    EXPECT_FALSE(w.Command4->isHidden());

    // A shell result of 2 is a failed launch, so the click shows the browser message and still
    // calls Shell once with the page.
    seam.shellResult(2);
    seam.expectMsgBox("Could not open a browser for viewing websites", vbOKOnly);
    w.Label2_Click();
    ASSERT_EQ(seam.calls("Shell").size(), 1u);
    EXPECT_EQ(seam.calls("Shell")[0].text, frmDataUpdate2::updateWebPage());
}

// One table of status-check cases against a real FTP server.
// Every launch of the link that does not reach a browser says so; a launch that does says nothing.
TEST_F(WizardTest, TheLinkSaysSoWhenNoBrowserOpensIt)
{
    frmDataUpdate2& w = wizard();
    struct Case {
        int shell;
        bool message;
    };
    // Results up to 32 bring the message and 33 or more say nothing, as in ShellExecute, where
    // only values above 32 mean the launch succeeded.
    for (const Case c : {Case{2, true}, Case{31, true}, Case{0, true}, Case{5, true}, Case{32, true}, Case{33, false},
                         Case{42, false}}) {
        seam.shellResult(c.shell);
        if (c.message)
            seam.expectMsgBox("Could not open a browser for viewing websites", vbOKOnly);
        const auto before = seam.messages().size();
        w.Label2_Click();
        EXPECT_EQ(seam.messages().size() - before, c.message ? 1 : 0) << c.shell;
        // Every launch, failed or not, uses the "Open" verb.
        EXPECT_EQ(seam.calls("Shell").back().detail, "Open");
    }
}

TEST_F(ServerTest, TheStatusCheckDecidesThePage)
{
    struct Case {
        const char* name;
        QByteArray status;      // empty: no status file on the server
        const char* installed;  // nullptr: an empty installed date
        QString page;
        QString message;  // the only message shown, if any
        bool statusKept = false;
        bool noConnection = false;
        std::function<void()> before = {};
    };
    const QString cannot =
        "Cannot perform the update process at this time.  If you continue to receive this message "
        "please call tech support 1-800-555-0142.";
    // A server date later than the installed one gives the second page, and the file name is taken
    // from the status line. A date that is not later, or an empty installed date, gives the third
    // page. A .mdb name with no date keeps the downloaded status file and says the status can't be
    // determined. Only the first of several lines counts, so a later second line is ignored. A day
    // of 13 in the middle field shows the month comes first. A refused login counts as no
    // connection, with no message.
    const std::vector<Case> cases = {
        {"later", "kelvaupd04.mdb 06/30/2014\r\n", "2013-01-01 00:00:00", "second", ""},
        {"equal", "kelvaupd04.mdb 06/30/2014\r\n", "2014-06-30 00:00:00", "third", ""},
        {"earlier", "kelvaupd04.mdb 01/15/2012\r\n", "2013-01-01 00:00:00", "third", ""},
        {"empty installed date", "kelvaupd04.mdb 06/30/2014\r\n", nullptr, "third", ""},
        {"no .mdb", "kelvaupd04.zip 06/30/2014\r\n", "2013-01-01 00:00:00", "first", ""},
        {".mdb without a blank", "kelvaupd04.mdb\r\n", "2013-01-01 00:00:00", "first",
         "Can't determine update status. Please again try later.", true},
        {"several lines", "kelvaupd04.mdb 01/15/2012\r\nkelvaupd04.mdb 06/30/2099\r\n", "2013-01-01 00:00:00", "third",
         ""},
        {"day above 12", "kelvaupd04.mdb 12/13/2014 10:30\r\n", "2014-12-12 00:00:00", "second", ""},
        {"no status file", "", "2013-01-01 00:00:00", "first", cannot},
        {"wrong password", "kelvaupd04.mdb 06/30/2014\r\n", "2013-01-01 00:00:00", "second", "", false, true,
         [] { update::updateServer().password = "wrong"; }},
    };
    // Each case starts from this password, because the wrong-password case changes it in its
    // before hook.
    const QString kelva = update::updateServer().password;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        update::updateServer().password = kelva;
        // Both copies are removed, so each case sees only what it puts on the server, and
        // statusKept can tell whether the wizard left its download behind.
        QFile::remove(server.path(update::kStatusFileName));
        QFile::remove(programFile(update::kStatusFileName));
        if (!c.status.isEmpty())
            server.put(update::kStatusFileName, c.status);
        // A null pointer stores a null dataupdate rather than an empty text.
        db().Execute("UPDATE PARMS_CL SET dataupdate = ?",
                     {c.installed ? dao::Variant(QString(c.installed)) : dao::Variant()});
        if (c.before)
            c.before();
        if (!c.message.isEmpty())
            seam.expectMsgBox(c.message, vbOKOnly);

        const auto connects = seam.calls("FtpConnect").size();
        const auto messages = seam.messages().size();
        frmDataUpdate2& w = wizard();
        w.btnNext_Click();
        EXPECT_EQ(page(w), c.page);
        EXPECT_EQ(seam.messages().size() - messages, c.message.isEmpty() ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(programFile(update::kStatusFileName)), c.statusKept);
        // NoInternet is -1 only when the connection failed, and only then does Label5 show.
        EXPECT_EQ(update::connection().NoInternet, c.noConnection ? -1 : 0);
        EXPECT_EQ(!w.Label5->isHidden(), c.noConnection);
        EXPECT_EQ(!w.Label3->isHidden(), c.page == "second" && !c.noConnection);
        if (c.page == "second" && !c.noConnection) {
            EXPECT_EQ(w.strDownLoadFileName, "kelvaupd04.mdb");
        }
        // Exactly one connection per Next, made directly on the server's port, and the pointer is
        // back to default afterwards.
        ASSERT_EQ(seam.calls("FtpConnect").size(), connects + 1);
        EXPECT_EQ(seam.calls("FtpConnect").back().flags, server.port());
        EXPECT_EQ(seam.calls("FtpConnect").back().detail, "direct");
        EXPECT_EQ(seam.mousePointer(), vbDefault);
        // The window is unloaded and events settled so the next case opens a fresh one.
        w.Unload();
        settle();
    }
}

TEST_F(ServerTest, AStoppedServerGivesTheNoConnectionPageWithoutAMessage)
{
    // With nothing listening, the second page shows the browse controls and hides Label7, and no
    // message box is raised.
    server.stop();
    frmDataUpdate2& w = wizard();
    w.btnNext_Click();
    EXPECT_EQ(page(w), "second");
    EXPECT_FALSE(w.Label5->isHidden());
    EXPECT_FALSE(w.Command2->isHidden());
    EXPECT_FALSE(w.Text1->isHidden());
    EXPECT_TRUE(w.Label7->isHidden());
    EXPECT_EQ(update::connection().NoInternet, -1);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ServerTest, TheDownloadBringsTheUpdateDatabaseByteForByteAndAMissingOneIsNoConnection)
{
    const QString local = programFile(update::kUpdateFileName);
    // With no update file on the server, the download reports false and creates nothing locally.
    EXPECT_FALSE(update::FtpUpdateDownload());
    EXPECT_FALSE(QFileInfo::exists(local));

    writeUpdateDatabase(server.path(update::kUpdateFileName), fullUpdate(QDateTime(QDate(2014, 6, 30), QTime())));
    QByteArray bytes = fileBytes(server.path(update::kUpdateFileName));
    bytes.append("\r\n\x1a\n\r", 5);  // line ends and bytes that a text transfer would change
    server.put(update::kUpdateFileName, bytes);
    // Whatever the clerk's umask, it takes the main database's bits, as the program's files beside it do.
    ASSERT_EQ(::chmod(QFile::encodeName(programFile("kelva.mdb")).constData(), 0664), 0);
    // Under a umask of 077 a new file would get 600, so ending at 664 shows the mode comes from
    // the main database rather than from the umask.
    const mode_t was = ::umask(077);
    EXPECT_TRUE(update::FtpUpdateDownload());
    ::umask(was);
    EXPECT_EQ(fileBytes(local), bytes);
    // The download connects through the proxy setting, unlike the status check's direct
    // connection.
    EXPECT_EQ(seam.calls("FtpConnect").back().detail, "proxy");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(local).constData(), &st), 0);
    EXPECT_EQ(QString::number(st.st_mode & 07777, 8).toStdString(), "664");

    // A later failed download leaves the file already there.
    QFile::remove(server.path(update::kUpdateFileName));
    EXPECT_FALSE(update::FtpUpdateDownload());
    EXPECT_EQ(fileBytes(local), bytes);
}

// Through "Next >>" and "Update" against the server: the offered page, the download, the update applied.
TEST_F(ServerTest, OfferedDownloadedAndApplied)
{
    // The status offers the same file name the server holds, so Command3 downloads it, shows the
    // preparation and completion messages, applies it and ends the program.
    server.put(update::kStatusFileName, "kelvaupd04.mdb 06/30/2014\r\n");
    writeUpdateDatabase(server.path(update::kUpdateFileName), fullUpdate(QDateTime(QDate(2014, 6, 30), QTime())));
    frmDataUpdate2& w = wizard();
    w.btnNext_Click();
    ASSERT_EQ(page(w), "second");
    seam.expectMsgBox(kPreparation, vbOKOnly);
    seam.expectMsgBox(kCompletion, vbOKOnly);
    w.Command3_Click(0);
    EXPECT_TRUE(programEnded());
    EXPECT_DOUBLE_EQ(db().scalar("SELECT CURCONVF FROM PARMS_CL").toDouble(), 37.3374);
}

TEST_F(WizardTest, TheLocalFileQuestion)
{
    writeLocalUpdate(QDateTime(QDate(2014, 6, 30), QTime()));
    seam.ftpUnreachable();

    // No: Data5 lets the file go and the server is checked.
    frmDataUpdate2& w = wizard();
    // Answering No releases Data5's recordset and goes on to the unreachable server: one
    // connection, the second page and NoInternet at -1.
    seam.expectMsgBox(kLocalQuestion, vbYesNo, vbNo, QString("KELVA Morvex Update"));
    w.btnNext_Click();
    EXPECT_FALSE(w.Data5.hasRecordset());
    EXPECT_EQ(seam.calls("FtpConnect").size(), 1u);
    EXPECT_EQ(page(w), "second");
    EXPECT_EQ(update::connection().NoInternet, -1);
    w.Unload();
    settle();

    // Yes: the update is applied and the program ends.
    frmDataUpdate2& again = wizard();
    // Answering Yes applies the local file without connecting, so the count stays at the single
    // connection from the first window.
    seam.expectMsgBox(kLocalQuestion, vbYesNo, vbYes, QString("KELVA Morvex Update"));
    seam.expectMsgBox(kPreparation, vbOKOnly);
    seam.expectMsgBox(kCompletion, vbOKOnly);
    again.btnNext_Click();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(seam.calls("FtpConnect").size(), 1u);
}

TEST_F(WizardTest, ALocalFileThatIsNotLaterGoesStraightToTheServerCheck)
{
    // A local file that is not later than the installed data raises no question; the wizard goes
    // straight to the server check.
    writeLocalUpdate(QDateTime(QDate(2012, 6, 30), QTime()));
    seam.ftpUnreachable();
    frmDataUpdate2& w = wizard();
    w.btnNext_Click();
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(seam.calls("FtpConnect").size(), 1u);
}

TEST_F(WizardTest, AnUnreadableUpdateDatabaseIsReportedOnTheFirstPage)
{
    // Bytes that are no database: one message, the first page kept, and no connection tried.
    QFile f(programFile(update::kUpdateFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    frmDataUpdate2& w = wizard();
    seam.answerMsgBox(vbOK);
    w.btnNext_Click();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_FALSE(seam.messages()[0].isEmpty());
    EXPECT_EQ(page(w), "first");
    EXPECT_TRUE(seam.calls("FtpConnect").empty());
}

TEST_F(WizardTest, BrowseRefusesTheMainDatabaseInAnyCaseAndFolder)
{
    frmDataUpdate2& w = wizard();
    // The main database's name is refused whatever its letter case or folder, and Text1 stays
    // empty each time.
    for (const QString& path : {programFile("kelva.mdb"), QString("/home/u/KELVA.MDB"), QString("/tmp/x/Kelva.Mdb")}) {
        seam.answerFileDialog(path);
        seam.expectMsgBox("You can not update from the KELVA Morvex(tm) main database.", vbOKOnly);
        w.Command2_Click();
        EXPECT_EQ(w.Text1->text(), "");
    }
    // A cancelled dialog shows nothing, and all four dialogs carry the same title.
    seam.cancelFileDialog();
    w.Command2_Click();
    const auto dialogs = seam.calls("FileOpen");
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[0].title, "Select the update file.");
}

TEST_F(WizardTest, UpdateOnTheServerPathWantsAnUpdateFileName)
{
    frmDataUpdate2& w = wizard();
    // A file name other than the expected update name is refused with the "Data Update" caption
    // before any connection.
    w.strDownLoadFileName = "otherfile.mdb";
    seam.expectMsgBox(kNoUpdateFile, vbOKOnly, vbOK, QString("Data Update"));
    w.Command3_Click(0);
    EXPECT_TRUE(seam.calls("FtpConnect").empty());
}

// On the no-connection page a file chosen in another folder is copied into the program folder and applied.
TEST_F(WizardTest, AFileChosenElsewhereIsCopiedIntoTheProgramFolderAndApplied)
{
    // The file is chosen outside the program folder, so applying it means copying it in first;
    // afterwards the copy, the chosen file and DME hold the same dme1 rows.
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath("update2014.mdb");
    writeUpdateDatabase(chosen, fullUpdate(QDateTime(QDate(2014, 6, 30), QTime())));
    seam.ftpUnreachable();
    frmDataUpdate2& w = wizard();
    w.btnNext_Click();
    ASSERT_EQ(page(w), "second");
    seam.answerFileDialog(chosen);
    w.Command2_Click();
    EXPECT_EQ(w.Text1->text(), chosen);
    seam.expectMsgBox(kPreparation, vbOKOnly);
    seam.expectMsgBox(kCompletion, vbOKOnly);
    w.Command3_Click(0);
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(sourceRowsAt(programFile(update::kUpdateFileName), "dme1"), sourceRowsAt(chosen, "dme1"));
    EXPECT_EQ(rows("DME"), sourceRowsAt(chosen, "dme1"));
}

// The copy takes the place of an update file already there only once it is whole: the old one is never removed
// first, so that no moment leaves the program folder without an update file, and nothing else is left there.
TEST_F(WizardTest, TheCopyReplacesTheOldUpdateFileWithoutRemovingItFirst)
{
    const QString target = programFile(update::kUpdateFileName);
    writeUpdateDatabase(target, fullUpdate(QDateTime(QDate(2013, 6, 30), QTime())));
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath("update2014.mdb");
    writeUpdateDatabase(chosen, fullUpdate(QDateTime(QDate(2014, 6, 30), QTime())));
    // Listed before the run, so the check at the end can tell new leftovers from files that were
    // already there.
    const QStringList before = QDir(programFile(".")).entryList(QDir::Files | QDir::Hidden);
    seam.ftpUnreachable();
    frmDataUpdate2& w = wizard();
    seam.answerMsgBox(vbNo);  // not the file that is there: on to the download, which finds no server
    w.btnNext_Click();
    ASSERT_EQ(page(w), "second");
    seam.answerFileDialog(chosen);
    w.Command2_Click();
    seam.expectMsgBox(kPreparation, vbOKOnly);
    seam.expectMsgBox(kCompletion, vbOKOnly);
    // Watches removals and moves out of the folder while Command3 runs; the update file's name
    // must not be among them.
    FolderWatch watch(programFile("."), IN_DELETE | IN_MOVED_FROM);
    ASSERT_TRUE(watch.watching());
    w.Command3_Click(0);
    const QStringList gone = watch.seen();
    EXPECT_FALSE(gone.contains(update::kUpdateFileName)) << qPrintable(gone.join(", "));
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(sourceRowsAt(target, "dme1"), sourceRowsAt(chosen, "dme1"));
    // No copy left beside it: the databases that were there, and the journals of those open.
    for (const QString& name : QDir(programFile(".")).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(before.contains(name.section('-', 0, 0))) << qPrintable(name);
}

TEST(StatusLine, DatesReadAsMonthDayYearWhateverTheLocale)
{
    struct Case {
        const char* line;
        QDateTime date;  // invalid: not a status line
    };
    const std::vector<Case> cases = {
        {"kelvaupd04.mdb 06/30/2014", QDateTime(QDate(2014, 6, 30), QTime(0, 0))},
        {"kelvaupd04.mdb 12/13/2014", QDateTime(QDate(2014, 12, 13), QTime(0, 0))},
        {"kelvaupd04.mdb 3/4/2014 2:05:09 PM", QDateTime(QDate(2014, 3, 4), QTime(14, 5, 9))},
        {"kelvaupd04.mdb 3/4/14 14:05", QDateTime(QDate(2014, 3, 4), QTime(14, 5))},
        {"kelvaupd04.mdb 13/12/2014", {}},
        {"kelvaupd04.mdb", {}},
        {"kelvaupd04.mdb 2014-06-30", {}},
    };
    const QLocale previous;
    // German order would read day first; the parse must still take month first, so "13/12" is
    // rejected, as are an ISO date and a bare name.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = update::parseStatusLine(c.line);
        EXPECT_EQ(parsed.has_value(), c.date.isValid());
        if (parsed) {
            EXPECT_EQ(parsed->date, c.date);
            EXPECT_EQ(parsed->fileName, "kelvaupd04.mdb");
        }
    }
    QLocale::setDefault(previous);
    // firstLine stops at either CRLF or LF.
    EXPECT_EQ(update::firstLine("a b\r\nc"), "a b");
    EXPECT_EQ(update::firstLine("a b\nc"), "a b");
}

// The browse's dialog ends the click quietly only for its Cancel: any other failure of the dialog is the click's
// run-time error, never dropped. The link reads whatever fails on the way to the browser, a memory shortage
// included, as no browser opened.
TEST_F(WizardTest, OnlyTheDialogsCancelIsQuietAndTheLinkTellsAShortageAsNoBrowser)
{
    // The dialog throws a path access error and the shell launch throws bad_alloc, so both failure
    // paths are reached without a real dialog or browser.
    class FailingDialogs : public ScriptedSeam {
    public:
        bool ShowFileDialog(platform::FileDialogKind, platform::FileDialogState&) override
        {
            throw dao::Error(dao::errPathAccess, QStringLiteral("Path/File access error: '/home/u/updates'"));
        }
        int ShellExecute(const QString&, const QString&) override { throw std::bad_alloc(); }
    } failing;
    frmDataUpdate2& w = wizard();
    platform::Seam* const previous = platform::setSeam(&failing);
    int ended = 0;
    // Counts the run-time errors that reach the program's unhandled-error handler.
    platform::setUnhandledErrorHandler([&] { ++ended; });
    failing.expectMsgBox(QStringLiteral("Run-time error '75':\r\n\r\nPath/File access error: '/home/u/updates'"),
                         vbOKOnly);
    // Clicked through the widget rather than by calling the handler, so the error travels the
    // window's own handling: it shows as run-time error 75 and reaches the handler once.
    w.Command2->click();
    EXPECT_EQ(ended, 1);
    failing.expectMsgBox(QStringLiteral("Could not open a browser for viewing websites"), vbOKOnly);
    // The bad_alloc becomes the browser message and nothing reaches the handler, so the count
    // stays at one.
    EXPECT_NO_THROW(w.Label2_Click());
    EXPECT_EQ(ended, 1);
    // The handler and seam are restored so later tests see the fixture's own.
    platform::setUnhandledErrorHandler({});
    platform::setSeam(previous);
    failing.verifyNothingLeft();
    EXPECT_EQ(w.Text1->text(), "");
}

#include "FullDisk.h"
#include "TwoCodeSessionFixture.h"

#include "export/codetables/codetablewindow.h"
#include "export/menu/exportmenu.h"
#include "export/national/NationalWizards.h"
#include "export/rules/exportrules.h"
#include "export/zuzizavoz/FeeScheduleWizard.h"
#include "main/frmMain.h"
#include "platform/seam/ReportPrint.h"
#include "reports/crosswalkreport.h"
#include "reports/frmAnal.h"
#include "reports/frmReportOther.h"
#include "reports/frmReportz.h"
#include "reports/reportitems.h"
#include "search/frmMedCrossCode.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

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

const QString kSheetRefused =
    "You can not select files: elleg.xls or any of the export template files (files begining with EXPORT.??"
    "?) as the export file.  Please pick another file name.";

// The refusal most exports had before: the main database's name and names beginning with EXPORT.
bool mainOrExport(const QString& title)
{
    return title.compare("kelva.mdb", Qt::CaseInsensitive) == 0 || title.startsWith("export", Qt::CaseInsensitive);
}
bool sheetOrExport(const QString& title)
{
    return title.compare("elleg.xls", Qt::CaseInsensitive) == 0 || title.startsWith("export", Qt::CaseInsensitive);
}

void openCodeTableExport(int item)
{
    const exportmenu::Setting* s = exportmenu::setting(item);
    platform::Form* f = forms().getByName(QString::fromLatin1(s->window));
    ASSERT_NE(f, nullptr);
    f->Show();
    dynamic_cast<exportmenu::Target&>(*f).applyExportMenuSetting(*s);
    dynamic_cast<CodeTableWindow&>(*f).Command1(2)->click();
}

template <class W>
void runNationalWizard(int family)
{
    W& w = forms().get<W>();
    w.Command1(1)->click();
    w.Option1(family)->setChecked(true);
    w.Command1(1)->click();
}

// A command that writes a file the clerk names: how it starts, up to its save dialog.
struct Command {
    std::string name;
    const char* window;                            // stays open after a refusal
    const char* linkName;                          // a name of a type the command writes
    bool (*commandRefuses)(const QString& title);  // the command's own refusal, answering first
    QString commandMessage;
    std::function<void(ScriptedSeam&)> run;
    int questionsFirst = 0;  // messages answered OK before the save dialog
    // Empty: the command writes the name as typed; otherwise it adds the first of these types to a name that
    // has none of them, and only names of these types can name a file of the folder.
    QStringList types = {};
    // The command stores the choices it runs with before its dialog (the report's print settings): the
    // database's journal grows by that.
    bool storesChoicesFirst = false;
    // The caption of the menu command that starts it (ending in ": ", what the caption begins with); empty for one
    // started from another window.
    QString menu = {};
    // The command asks whether to replace a file that is there, about the name it writes, before it writes.
    bool asksToReplace = false;
    // The command's own question, after its dialog, whether to replace a file that is there (Yes goes on).
    QString replaceQuestion = {};
};

// Whether the last preview's Print printed or wrote the report.
bool previewPrinted = false;

// Print in a report's preview, to a PDF file: the preview the command shows, printed as its Print button does.
std::function<void(ScriptedSeam&)> previewPrint(std::function<void()> showPreview)
{
    return [showPreview](ScriptedSeam& seam) {
        const std::size_t before = seam.reports().size();
        showPreview();
        ASSERT_EQ(seam.reports().size(), before + 1) << "no preview shown";
        seam.printer().setPdfTarget(true);
        previewPrinted = platform::printPreviewedReport(seam, *seam.reports().back());
    };
}

void PrintTo(const Command& c, std::ostream* os)
{
    *os << c.name;
}

// Answers the command's questions before its save dialog, the dialog with `path`, and the question whether to
// replace a file of that name that is there, which names it as `asked` where that is given.
void answerUpToTheWrite(ScriptedSeam& seam, const Command& c, const QString& path, const QString& asked = {})
{
    for (int i = 0; i < c.questionsFirst; ++i)
        seam.answerMsgBox(vbOK);
    seam.answerFileDialog(path);
    const QFileInfo there(path);
    if (c.asksToReplace && (there.exists() || there.isSymLink()))
        seam.expectMsgBox((asked.isEmpty() ? path : asked) + " already exists.\nDo you want to replace it?",
                          vbYesNo + vbExclamation + vbDefaultButton2, vbYes, QString("Confirm Save As"));
}

// The menu captions of the Export menu's code-table items, by the export menu's item number.
const char* const kCodeTableMenus[] = {"",          "DMEPOS Codes", "Lab Fees",  "J-Codes",    "ASC Codes",
                                       "DRG Codes", "Localities",   "Zip Codes", "OPPS Export"};

std::vector<Command> commands()
{
    std::vector<Command> list = {
        {"SessionExport",
         "frmExportInfo",
         "linked.csv",
         mainOrExport,
         exportrules::kRefusedMessage,
         [](ScriptedSeam&) { forms().get<frmExportInfo>().Command1(2)->click(); },
         0,
         {},
         false,
         "KELVA Session: "},
        {"PredefinedExport", "frmPredefinedExport", "linked.xls", mainOrExport, exportrules::kRefusedMessage,
         [](ScriptedSeam&) { forms().get<frmPredefinedExport>().Command1(2)->click(); }},
        {"CrosswalkExport",
         "frmMedCrossCode",
         "linked.mdb",
         mainOrExport,
         exportrules::kRefusedMessage,
         [](ScriptedSeam&) {
             frmMedCrossCode& w = forms().get<frmMedCrossCode>();
             w.Form_Activate();
             w.btn_Click(3);
             w.btn(1)->click();
         },
         0,
         {".mdb", ".csv"}},
        {"NationalWizard",
         "frmExportWiz",
         "linked.mdb",
         mainOrExport,
         exportrules::kRefusedMessage,
         [](ScriptedSeam&) { runNationalWizard<frmExportWiz>(1); },
         0,
         {},
         false,
         "Table Export Wizard",
         false,
         "File already exits.  Do you wish to overwrite this file?"},
        {"NationalWizardBeta",
         "frmExportWizBeta",
         "linked.mdb",
         mainOrExport,
         exportrules::kRefusedMessage,
         [](ScriptedSeam&) { runNationalWizard<frmExportWizBeta>(3); },
         0,
         {},
         false,
         "Table Export Wizard (Beta)",
         false,
         "File already exits.  Do you wish to overwrite this file?"},
        {"ZuzizavozExport",
         "frmExportELIG",
         "linked.xls",
         sheetOrExport,
         kSheetRefused,
         [](ScriptedSeam&) { forms().get<frmExportELIG>().Command1(1)->click(); },
         0,
         {},
         false,
         "Zuzizavoz Export Wizard"},
        {"WltExport",
         "frmExportWLT",
         "linked.txt",
         nullptr,
         QString(),
         [](ScriptedSeam&) { forms().get<frmExportWLT>().Command1(1)->click(); },
         0,
         {},
         false,
         "WLT Export Wizard"},
        {"ReportToPdf",
         "frmReportz",
         "linked.pdf",
         nullptr,
         QString(),
         [](ScriptedSeam& seam) {
             seam.printer().setPdfTarget(true);
             frmReportz& w = forms().get<frmReportz>();
             w.Form_Activate();
             w.clearChosen();
             platform::addItem(w.lst(1), reports::reportItemText(0));
             platform::addItem(w.lst(3), "0");
             w.btn(1)->click();
         },
         1,  // the number of pages
         {".pdf"},
         true,
         {},
         true},
        // Every report preview's Print: the utilization print-out, the crosswalk report, the family reports.
        {"UtilizationPreviewPrint",
         nullptr,
         "linked.pdf",
         nullptr,
         QString(),
         previewPrint([] {
             auto& w = static_cast<frmAnal&>(*forms().getByName("frmAnal"));
             w.Option1(3)->click();
             w.btn(1)->click();
         }),
         0,
         {".pdf"},
         true,  // the print-out's rows are stored for it first
         {},
         true},
        {"CrosswalkPreviewPrint",
         nullptr,
         "linked.pdf",
         nullptr,
         QString(),
         previewPrint([] { reports::showCrosswalkReport("90476"); }),
         0,
         {".pdf"},
         false,
         {},
         true},
    };
    // The family reports of each view that has one: DMEPOS, Lab, J-Codes, ASC (which computes its amounts into the
    // database first).
    for (const auto& [name, view] : {std::pair{"DmeposReportPreviewPrint", 2}, std::pair{"LabReportPreviewPrint", 3},
                                     std::pair{"JCodesReportPreviewPrint", 4}, std::pair{"AscReportPreviewPrint", 5}})
        list.push_back({name,
                        nullptr,
                        "linked.pdf",
                        nullptr,
                        QString(),
                        previewPrint([view] {
                            platform::setListIndex(forms().get<frmMain>().cmboCurrentView, view);
                            forms().unloadIfLoaded<frmReportOther>();
                            forms().get<frmReportOther>().Command1_Click();
                        }),
                        0,
                        {".pdf"},
                        view == 5,
                        {},
                        true});
    // Every item of the export menu's code-table exports.
    for (int item = 1; const exportmenu::Setting* s = exportmenu::setting(item); ++item) {
        QString name = QString::fromLatin1(kCodeTableMenus[item]);
        name.remove(QRegularExpression("[^A-Za-z]"));
        list.push_back({name.toStdString() + (name.endsWith("Export") ? "" : "Export"),
                        s->window,
                        item == 8 ? "linked.csv" : "linked.mdb",
                        mainOrExport,
                        exportrules::kRefusedMessage,
                        [item](ScriptedSeam&) { openCodeTableExport(item); },
                        0,
                        {},
                        false,
                        QString::fromLatin1(kCodeTableMenus[item])});
    }
    return list;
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

// What a command's clerk may find where the file goes, and what the write must leave.
enum class Where {
    FullDisk,                 // filled to its last byte
    DiskFailingPartWay,       // a little room left: the write is taken in part, then refused
    Link,                     // a link to a file in another folder
    LinkInLinkedFolder,       // a link, relative to its folder, inside a folder that is itself a link
    DotDotAfterLinkedFolder,  // a name with ".." after a folder that is a link
    GroupReadableFile,        // 0640, in a group of the clerk's other than the program's
    OthersReadableFile,       // 0604
    LongestName,              // 255 bytes, the most a folder takes
    FolderTakingNoFile,
};

// The code-table exports whose failure shows their step alone, without the error's description.
const QStringList kStepOnlyExports = {"DMEPOSCodesExport", "LabFeesExport", "ASCCodesExport", "LocalitiesExport",
                                      "ZipCodesExport"};

// A group the process may give a file other than its own: as root any; otherwise one of its other groups, where
// it has one (-1: none).
gid_t clerksOtherGroup()
{
    if (::geteuid() == 0)
        return 4242;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return static_cast<gid_t>(-1);
}

// Watches a folder's staged files while a command runs: each time one is made, written or changed, its mode is
// read at once (nothing is opened). Whatever is more open than `allowed` is kept.
class StagedModeWatch {
public:
    StagedModeWatch(const QString& folder, mode_t allowed)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          dir_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          allowed_(allowed)
    {
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                    IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_CLOSE_WRITE),
                  0);
        thread_ = std::thread([this] { watch(); });
    }
    ~StagedModeWatch()
    {
        stop();
        ::close(fd_);
        ::close(dir_);
    }
    StagedModeWatch(const StagedModeWatch&) = delete;
    StagedModeWatch& operator=(const StagedModeWatch&) = delete;

    // Stops watching; the number of events on staged files (a file gone meanwhile is not read), and what was
    // too open.
    int stop()
    {
        if (thread_.joinable()) {
            done_ = true;
            thread_.join();
        }
        return looked_;
    }
    const QStringList& tooOpen() const { return tooOpen_; }

private:
    void watch()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const bool last = done_;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 5);
            for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    if (event->len && std::strchr(event->name, '~'))
                        look(event->name);
                }
            if (last)
                return;
        }
    }
    void look(const char* name)
    {
        ++looked_;
        struct stat st {};
        if (::fstatat(dir_, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        if (st.st_mode & 0077 & ~allowed_)
            tooOpen_ << QString("%1 %2").arg(QFile::decodeName(name)).arg(st.st_mode & 0777, 4, 8, QChar('0'));
    }

    int fd_;
    int dir_;
    mode_t allowed_;
    std::atomic<bool> done_{false};
    std::atomic<int> looked_{0};
    QStringList tooOpen_;
    std::thread thread_;
};

struct ClerksFileCase {
    Command command;
    Where where;
};

void PrintTo(const ClerksFileCase& c, std::ostream* os)
{
    *os << c.command.name;
}

std::vector<ClerksFileCase> clerksFileCases(Where where)
{
    std::vector<ClerksFileCase> cases;
    for (const Command& c : commands())
        cases.push_back({c, where});
    return cases;
}

// Every command that writes a file the clerk names, onto a file of the clerk's: a full disk (also one that takes
// part of the write), links (also inside a linked folder), a file whose mode and group are not the program's,
// the longest name a folder takes, a folder in which no file can be made.
class ClerksFilesAsTargets : public PredefinedFixture, public ::testing::WithParamInterface<ClerksFileCase> {
protected:
    void SetUp() override
    {
        PredefinedFixture::SetUp();
        setNames("S3NAME = 'Third'");
        // The ASC export's wage index, as the clerk types it in the main window.
        QTest::keyClicks(forms().get<frmMain>().ascwr, "1.05");
    }
    QString type() const { return "." + QFileInfo(GetParam().command.linkName).suffix(); }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Runs the command onto `path`: its questions before the dialog answered, the question whether to replace a
    // file that is there answered Yes (the command's own question naming it as `asked` where that is given), every
    // later message answered by the button that starts nothing. The messages shown after the dialog.
    QStringList run(const QString& path, const QString& asked = {})
    {
        const Command& c = GetParam().command;
        answerUpToTheWrite(seam, c, path, asked);
        if (!c.replaceQuestion.isEmpty() && QFileInfo::exists(path))
            seam.expectMsgBox(c.replaceQuestion, vbYesNo, vbYes);
        seam.declineEveryMsgBox();
        const qsizetype before = seam.messages().size();
        c.run(seam);
        settle();
        seam.verifyNothingLeft();
        EXPECT_EQ(platform::busyCount(), 0);
        return seam.messages().mid(before + c.questionsFirst);
    }
    // The window a run left open closed, as the clerk would before the next.
    void closeWindow()
    {
        const Command& c = GetParam().command;
        if (platform::Form* w = c.window ? forms().loadedByName(c.window) : nullptr)
            w->Unload();
        settle();
    }
    // The disk's cause said, in the command's own way.
    static void diskFullSaid(const QStringList& shown, const QString& path)
    {
        if (kStepOnlyExports.contains(QString::fromStdString(GetParam().command.name)))
            EXPECT_EQ(shown, QStringList{"Error creating file"});
        else
            EXPECT_TRUE(shown.join('\n').contains("Not enough space on disk to write '" + path + "'."))
                << qPrintable(shown.join('\n'));
        noSuccessSaid(shown);
    }
    // No staged file beside the target.
    static void nothingBeside(const QString& folder)
    {
        EXPECT_EQ(QDir(folder).entryList({"*~*"}, QDir::Files | QDir::Hidden), QStringList()) << qPrintable(folder);
    }
    // What a run that failed must never say.
    static void noSuccessSaid(const QStringList& shown)
    {
        for (const QString& m : shown)
            for (const char* success : {"pages were printed", "written to", "complete", "successful"})
                EXPECT_FALSE(m.contains(success, Qt::CaseInsensitive)) << qPrintable(m);
    }
};

TEST_P(ClerksFilesAsTargets, ReplaceTheFileWholeOrLeaveItAsItWas)
{
    const QByteArray old = "the clerk's own file, as it was\r\n";
    switch (GetParam().where) {
    case Where::FullDisk: {
        FullDisk disk;
        ASSERT_TRUE(disk.mounted()) << "a full disk needs a file system of its own";
        const QString name = "old" + type();
        disk.put(name, old);
        disk.fill();
        const QString path = disk.file(name);
        diskFullSaid(run(path), path);
        EXPECT_EQ(bytesOf(path), old);
        EXPECT_EQ(disk.files(), QStringList{name});
        break;
    }
    case Where::DiskFailingPartWay: {
        // Room for about half of what the command writes, so that its write is taken in part and then refused.
        const QString probe = out.filePath("probe" + type());
        run(probe);
        closeWindow();
        const qint64 written = QFileInfo(probe).size();
        const qint64 room = std::max<qint64>(4096, written / 2 / 4096 * 4096);
        if (written <= room)
            GTEST_SKIP() << "the command's file (" << written << " bytes) fits in the least room a disk leaves";
        FullDisk disk;
        ASSERT_TRUE(disk.mounted()) << "a full disk needs a file system of its own";
        const QString name = "old" + type();
        disk.put(name, old);
        disk.leave(room);
        const QString path = disk.file(name);
        diskFullSaid(run(path), path);
        EXPECT_EQ(bytesOf(path), old);
        EXPECT_EQ(disk.files(), QStringList{name});
        break;
    }
    case Where::Link: {
        // The link stays a link; the file it names is replaced, beside it.
        QTemporaryDir shared;
        const QString file = QDir(shared.path()).filePath("shared" + type());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        const QString link = out.filePath(GetParam().command.linkName);
        ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
        run(link);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
        EXPECT_NE(bytesOf(file), old);
        EXPECT_GT(QFileInfo(file).size(), 0);
        nothingBeside(shared.path());
        nothingBeside(out.path());
        break;
    }
    case Where::LinkInLinkedFolder: {
        // Documents is a link to data/docs; in it the link is "../shared/<file>": the system takes ".." from
        // data/docs, where the folder really is. A folder "shared" beside Documents is no part of it.
        QTemporaryDir data;
        ASSERT_TRUE(QDir(data.path()).mkpath("docs") && QDir(data.path()).mkpath("shared"));
        const QString name = "shared" + type();
        const QString file = QDir(data.path()).filePath("shared/" + name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        const QString documents = out.filePath("Documents");
        ASSERT_EQ(
            ::symlink(QFile::encodeName(data.filePath("docs")).constData(), QFile::encodeName(documents).constData()),
            0);
        const QString linkText = "../shared/" + name;
        const QString link = documents + "/" + GetParam().command.linkName;
        ASSERT_EQ(::symlink(QFile::encodeName(linkText).constData(), QFile::encodeName(link).constData()), 0);
        ASSERT_TRUE(QDir(out.path()).mkpath("shared"));
        run(link);
        closeWindow();
        char spelled[4096];
        const ssize_t n = ::readlink(QFile::encodeName(link).constData(), spelled, sizeof spelled);
        EXPECT_EQ(QFile::decodeName(QByteArray(spelled, int(std::max<ssize_t>(n, 0)))), linkText);
        EXPECT_NE(bytesOf(file), old);
        EXPECT_GT(QFileInfo(file).size(), 0);
        EXPECT_EQ(QDir(out.filePath("shared")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        nothingBeside(data.filePath("shared"));
        nothingBeside(data.filePath("docs"));
        // Without the real folder the write is refused naming it, not the folder of the spelled name.
        ASSERT_TRUE(QDir(data.filePath("shared")).removeRecursively());
        const QStringList shown = run(link);
        EXPECT_TRUE(shown.join('\n').contains("(no file can be made in the folder '" + data.filePath("shared") + "': "))
            << qPrintable(shown.join('\n'));
        noSuccessSaid(shown);
        EXPECT_EQ(QDir(out.filePath("shared")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        break;
    }
    case Where::DotDotAfterLinkedFolder: {
        // Documents is a link to data/docs, and the clerk names "Documents/../shared/<file>": the system takes ".."
        // from data/docs, where the folder really is. A folder "shared" beside Documents, where the name read as
        // text leads, is no part of it, there or not.
        QTemporaryDir data;
        ASSERT_TRUE(QDir(data.path()).mkpath("docs") && QDir(data.path()).mkpath("shared"));
        const QString documents = out.filePath("Documents");
        ASSERT_EQ(
            ::symlink(QFile::encodeName(data.filePath("docs")).constData(), QFile::encodeName(documents).constData()),
            0);
        const QString name = "shared" + type();
        const QString typed = documents + "/../shared/" + name;
        const QString file = data.filePath("shared/" + name);
        const QString decoy = out.filePath("shared/" + name);
        for (const bool there : {false, true}) {
            SCOPED_TRACE(there ? "a file of the name in both folders" : "no file of the name, no folder beside");
            if (there) {
                for (const auto& [path, bytes] : {std::pair{file, old}, std::pair{decoy, QByteArray("decoy")}}) {
                    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
                    QFile f(path);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write(bytes);
                }
            }
            const QStringList shown = run(typed, file);
            closeWindow();
            EXPECT_NE(bytesOf(file), old);
            EXPECT_GT(QFileInfo(file).size(), 0);
            if (there) {
                EXPECT_EQ(bytesOf(decoy), "decoy");
            } else {
                EXPECT_FALSE(QFileInfo::exists(out.filePath("shared")));
            }
            // A message that names the file names the one written.
            for (const QString& m : shown) {
                EXPECT_FALSE(m.contains(out.filePath("shared")) || m.contains("/../")) << qPrintable(m);
                if (m.contains("written to")) {
                    EXPECT_TRUE(m.contains(file)) << qPrintable(m);
                }
                EXPECT_FALSE(m.contains("error", Qt::CaseInsensitive)) << qPrintable(m);
            }
            nothingBeside(data.filePath("shared"));
            nothingBeside(out.path());
        }
        break;
    }
    case Where::GroupReadableFile:
    case Where::OthersReadableFile: {
        const mode_t mode = GetParam().where == Where::GroupReadableFile ? 0640 : 0604;
        const QString path = out.filePath("private" + type());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        // A group of the clerk's other than the program's, where the process has one to give.
        const gid_t group = clerksOtherGroup();
        if (group != static_cast<gid_t>(-1)) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), group), 0);
        }
        QStringList tooOpen;
        {
            // The clerk's data is never more open than the file it replaces, from the first byte to the last.
            StagedModeWatch watch(out.path(), mode);
            run(path);
            EXPECT_GT(watch.stop(), 0) << "no staged file was seen";
            tooOpen = watch.tooOpen();
        }
        EXPECT_EQ(tooOpen, QStringList());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
        if (group != static_cast<gid_t>(-1)) {
            EXPECT_EQ(st.st_gid, group);
        }
        EXPECT_NE(bytesOf(path), old);
        nothingBeside(out.path());
        break;
    }
    case Where::LongestName: {
        const QString path = out.filePath(QString(255 - type().size(), QChar('n')) + type());
        const QStringList shown = run(path);
        EXPECT_FALSE(shown.join('\n').contains("error", Qt::CaseInsensitive)) << qPrintable(shown.join('\n'));
        EXPECT_GT(QFileInfo(path).size(), 0);
        nothingBeside(out.path());
        break;
    }
    case Where::FolderTakingNoFile: {
        const QString path = "/proc/new" + type();
        const QStringList shown = run(path);
        EXPECT_TRUE(shown.join('\n').contains("(no file can be made in the folder '/proc': "))
            << qPrintable(shown.join('\n'));
        noSuccessSaid(shown);
        EXPECT_FALSE(QFileInfo::exists(path));
        break;
    }
    }
}

#define CLERKS_FILES(where)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(where, ClerksFilesAsTargets, ::testing::ValuesIn(clerksFileCases(Where::where)), \
                             [](const auto& info) { return info.param.command.name; })
CLERKS_FILES(FullDisk);
CLERKS_FILES(DiskFailingPartWay);
CLERKS_FILES(Link);
CLERKS_FILES(LinkInLinkedFolder);
CLERKS_FILES(DotDotAfterLinkedFolder);
CLERKS_FILES(GroupReadableFile);
CLERKS_FILES(OthersReadableFile);
CLERKS_FILES(LongestName);
CLERKS_FILES(FolderTakingNoFile);

// Every command's save dialog as the clerk uses it: Save on the name it proposes, and on a name typed with a type
// the command writes.
class SavedNames : public PredefinedFixture, public ::testing::WithParamInterface<Command> {
protected:
    void SetUp() override
    {
        PredefinedFixture::SetUp();
        setNames("S3NAME = 'Third'");
        QTest::keyClicks(forms().get<frmMain>().ascwr, "1.05");
    }
    // The command run with its dialog answered by `answer`, every later message by the button that starts
    // nothing. The messages shown after the dialog, and the dialog's call.
    std::pair<QStringList, ScriptedSeam::Call> run(const std::function<void()>& answer)
    {
        const Command& c = GetParam();
        for (int i = 0; i < c.questionsFirst; ++i)
            seam.answerMsgBox(vbOK);
        answer();
        seam.declineEveryMsgBox();
        const qsizetype before = seam.messages().size();
        const std::size_t dialogs = seam.calls("FileSave").size();
        c.run(seam);
        settle();
        seam.verifyNothingLeft();
        EXPECT_EQ(platform::busyCount(), 0);
        const auto calls = seam.calls("FileSave");
        EXPECT_EQ(calls.size(), dialogs + 1);
        if (platform::Form* w = c.window ? forms().loadedByName(c.window) : nullptr)
            w->Unload();
        settle();
        return {seam.messages().mid(before + c.questionsFirst), calls.empty() ? ScriptedSeam::Call{} : calls.back()};
    }
    static void noErrorSaid(const QStringList& shown)
    {
        for (const QString& m : shown)
            EXPECT_FALSE(m.contains("error", Qt::CaseInsensitive) || m.contains("does not end in a file type"))
                << qPrintable(m);
    }
};

TEST_P(SavedNames, TheProposalSavesWithTheFiltersTypeAndATypedTypeIsKept)
{
    const Command& c = GetParam();
    {
        SCOPED_TRACE("the proposal");
        const auto [shown, dialog] = run([this] { seam.acceptProposedName(); });
        noErrorSaid(shown);
        // The call's detail is "<filter> @ <initial folder>"; the proposal has a type, or gets the first filter's.
        const QString filter = dialog.detail.section(" @ ", 0, 0);
        const QString initDir = dialog.detail.section(" @ ", 1);
        const QString proposed = QDir(initDir.isEmpty() ? QDir::currentPath() : initDir).absoluteFilePath(dialog.text);
        QString saved = proposed;
        if (!QFileInfo(proposed).fileName().contains('.')) {
            const QString pattern = filter.section('|', 1, 1);
            ASSERT_TRUE(pattern.startsWith("*.")) << qPrintable(filter);
            saved += pattern.mid(1);
            EXPECT_FALSE(QFileInfo::exists(proposed)) << qPrintable(proposed);
        }
        EXPECT_GT(QFileInfo(saved).size(), 0) << qPrintable(saved) << "\n" << qPrintable(shown.join('\n'));
        QFile::remove(saved);
    }
    {
        SCOPED_TRACE("a typed type");
        const QString typed = out.filePath("typed." + QFileInfo(c.linkName).suffix());
        const auto [shown, dialog] = run([&] { seam.answerFileDialog(typed); });
        noErrorSaid(shown);
        EXPECT_GT(QFileInfo(typed).size(), 0) << qPrintable(shown.join('\n'));
        EXPECT_EQ(QDir(out.path()).entryList({"typed*"}, QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(typed).fileName()});
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, SavedNames, ::testing::ValuesIn(commands()),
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

#include "FullDisk.h"
#include "TwoCodeSessionFixture.h"
#include "WritingCommands.h"
#include "support/Octal.h"

#include "main/frmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace writingcommands;
using platform::forms;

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
// it has one (-1: none). In the test process's namespace (support/test_main.cpp) the user's other groups show as
// the overflow group, which no file can be given.
gid_t clerksOtherGroup()
{
    if (::geteuid() == 0)
        return 4242;
    QFile overflow("/proc/sys/kernel/overflowgid");
    const gid_t unmapped = overflow.open(QIODevice::ReadOnly) ? overflow.readAll().trimmed().toUInt() : 65534;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid() && groups[i] != unmapped)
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
    // The least room a disk leaves: one page of its file system.
    static constexpr qint64 kLeastRoom = 4096;
    // Codes added to the session and to the OPPS view of the session's locality, each as the fixture's first.
    void addCodes(int n)
    {
        dao::Database d = db();
        const QString carrier = d.scalar("SELECT CARRIER FROM PARMS_CL").toString();
        const QString loc = d.scalar("SELECT Loc FROM PARMS_CL").toString();
        d.BeginTrans();
        for (int i = 0; i < n; ++i) {
            const QString code = QString::number(10000 + i);
            db::insertRow(d, table,
                          {{"CODEMOD", code},
                           {"CPT", code},
                           {"DESC", "Added code"},
                           {"GLOBAL", "090"},
                           {"WORKZ", 2},
                           {"NF98WORK", 4.95},
                           {"F98WORK", 4.95},
                           {"MRVU", 0},
                           {"calcflag", 1},
                           {"NFTPERVU", 4.95},
                           {"FTPERVU", 4.95},
                           {"NFTTOTAL", 6.95},
                           {"FTTOTAL", 6.95},
                           {"S1", 10},
                           {"S2", 20.5},
                           {"S4", 0},
                           {"S5", 5}});
            db::insertRow(d, "DATAOPPSVIEW",
                          {{"CODEMOD", code},
                           {"CPT", code},
                           {"DESC", "Added code"},
                           {"GLOBAL", "090"},
                           {"WORKZ", 2},
                           {"NFTPERVU", 4.95},
                           {"MRVU", 0},
                           {"NFTTOTAL", 69.5},
                           {"FTTOTAL", 50},
                           {"carrier", carrier},
                           {"locality", loc}});
        }
        d.CommitTrans();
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
        REQUIRE_MOUNTED(disk);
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
        // Room for about half of what the command writes, so that its write is taken in part and then refused. A
        // file that fits in the least room a disk leaves is made larger by more codes.
        const QString probe = out.filePath("probe" + type());
        const auto probed = [&] {
            QFile::remove(probe);
            run(probe);
            closeWindow();
            return QFileInfo(probe).size();
        };
        qint64 written = probed();
        if (written <= 2 * kLeastRoom) {
            addCodes(1500);
            written = probed();
        }
        const qint64 room = std::max<qint64>(kLeastRoom, written / 2 / kLeastRoom * kLeastRoom);
        ASSERT_GT(written, room) << "the command's file (" << written << " bytes) fits in the least room a disk leaves";
        FullDisk disk;
        REQUIRE_MOUNTED(disk);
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
        EXPECT_EQ(testsupport::octal(st.st_mode & 0777), testsupport::octal(mode));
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

}  // namespace

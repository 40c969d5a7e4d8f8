#include "support/SeamTest.h"

#include "export/FullDisk.h"
#include "platform/dao/Error.h"
#include "platform/files/filegate.h"
#include "platform/files/ownfiles.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/controls.h"
#include "support/MountedDisk.h"
#include "support/Octal.h"
#include "support/Skip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <tuple>
#include <vector>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void symlink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << qPrintable(link);
}

// Every file and link under a folder, links not followed.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    for (QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink() || !entry.isDir())
            files << QDir(root).relativeFilePath(entry.filePath());
    }
    files.sort();
    return files;
}

// ~/Documents is a link to /data/docs; in it link.pdf is a link to ../shared/r.pdf, the shared report.
class LinkedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"data/docs", "data/shared", "home"})
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        put(shared(), "the shared report");
        symlink(file("data/docs"), documents());
        symlink("../shared/r.pdf", file("data/docs/link.pdf"));
    }
    QString file(const QString& name) const { return QDir(root.path()).filePath(name); }
    QString shared() const { return file("data/shared/r.pdf"); }
    QString documents() const { return file("home/Documents"); }
    QString link() const { return documents() + "/link.pdf"; }

    QTemporaryDir root;
};

// The kernel's rules: ".." steps out of where a linked folder really is, links lead on link by link, a final
// link ends at a name that need not exist, and a folder not there ends the walk with its cause.
TEST_F(LinkedFolder, NamesResolveAsTheSystemResolvesThem)
{
    symlink("link.pdf", file("data/docs/chain.pdf"));
    symlink("../missing/x.pdf", file("data/docs/dangling.pdf"));
    symlink("../shared/new.pdf", file("data/docs/fresh.pdf"));
    symlink("loop2", file("home/loop1"));
    symlink("loop1", file("home/loop2"));
    put(file("data/plain"), "not a folder");
    QDir(file("home")).mkpath("shared");  // where the link would lead were its folder taken as spelled
    struct Case {
        const char* name;
        QString path;
        QString resolved;
        int error;
    };
    const Case cases[] = {
        {"link in a linked folder", link(), shared(), 0},
        {"chain of links", documents() + "/chain.pdf", shared(), 0},
        {"dot dot after a linked folder", documents() + "/../shared/r.pdf", shared(), 0},
        {"final link to a name not there yet", documents() + "/fresh.pdf", file("data/shared/new.pdf"), 0},
        {"folder not there", documents() + "/dangling.pdf", file("data/missing/x.pdf"), ENOENT},
        {"a file taken as a folder", file("data/plain/x.pdf"), file("data/plain/x.pdf"), ENOTDIR},
        {"links in a circle", file("home/loop1"), file("home/loop1"), ELOOP},
    };
    for (const Case& c : cases) {
        const ownfiles::Resolved r = ownfiles::resolve(c.path);
        EXPECT_EQ(r.error, c.error) << c.name;
        if (c.error != ELOOP) {
            EXPECT_EQ(r.path, QFileInfo(c.resolved).absoluteFilePath()) << c.name;
        }
    }
    // A relative name is taken from the current folder.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(documents()));
    EXPECT_EQ(ownfiles::resolve("link.pdf").path, shared());
    QDir::setCurrent(current);
}

// The writer replaces the file the system would open, and the own-file check looks at that same file: with or
// without a folder of the spelled name, nothing is made elsewhere; where the real folder is missing, the
// refusal names it.
TEST_F(LinkedFolder, TheWriterReplacesTheFileTheLinkLeadsTo)
{
    for (const bool decoy : {false, true}) {
        SCOPED_TRACE(decoy ? "with ~/shared" : "without ~/shared");
        if (decoy) {
            ASSERT_TRUE(QDir(root.path()).mkpath("home/shared"));
        }
        {
            filegate::Writer w(link());
            EXPECT_EQ(QFileInfo(w.path()).absolutePath(), file("data/shared"));
            put(w.path(), decoy ? "second" : "first");
            w.commit();
        }
        EXPECT_EQ(bytesOf(shared()), decoy ? "second" : "first");
        EXPECT_EQ(QFileInfo(file("data/docs/link.pdf")).symLinkTarget(), shared());
        EXPECT_EQ(filesUnder(root.path()), QStringList({"data/docs/link.pdf", "data/shared/r.pdf", "home/Documents"}));
    }
    QDir(file("data/shared")).removeRecursively();
    try {
        filegate::Writer w(link());
        ADD_FAILURE() << "a file was made in " << qPrintable(QFileInfo(w.path()).absolutePath());
    } catch (const dao::Error& e) {
        EXPECT_TRUE(filegate::isRefusal(e));
        EXPECT_EQ(e.description, "Path/File access error: '" + link() + "' (no file can be made in the folder '" +
                                     file("data/shared") + "': " + QString::fromLocal8Bit(std::strerror(ENOENT)) + ")");
    }
    EXPECT_FALSE(QFileInfo::exists(file("home/shared/r.pdf")));
    symlink("loop", file("home/loop"));
    EXPECT_THROW(filegate::Writer w(file("home/loop")), dao::Error);
}

// The own-file check and the writer agree: a link that leads, through a linked folder, to one of the program's
// own files is refused, though the same name taken as spelled leads to a folder of the clerk's.
TEST_F(LinkedFolder, AnOwnFileReachedThroughALinkedFolderIsRefused)
{
    ASSERT_TRUE(QDir(root.path()).mkpath("data/program"));
    ASSERT_TRUE(QDir(root.path()).mkpath("home/program"));
    put(file("data/program/kvdis.txt"), "the agreement");
    ownfiles::setProgramFolderSource([this] { return file("data/program"); });
    symlink("../program/kvdis.txt", file("data/docs/notes.txt"));
    try {
        filegate::Writer w(documents() + "/notes.txt");
        ADD_FAILURE() << "writes " << qPrintable(w.path());
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.description, filegate::targetRefused(documents() + "/notes.txt").description);
    }
    ownfiles::setProgramFolderSource({});
    EXPECT_EQ(bytesOf(file("data/program/kvdis.txt")), "the agreement");
    EXPECT_EQ(filesUnder(file("home/program")), QStringList());
}

// The folders the staged files are tried in: one on the usual disk, and one on a FAT disk as the USB sticks
// clerks carry files on (skipped, with the reason, where the test may not mount one).
enum class Disk { Usual, Fat };

class OnEveryDisk : public ::testing::TestWithParam<Disk> {
protected:
    void SetUp() override
    {
        if (GetParam() == Disk::Usual) {
            // A folder in one of the test's own, as the FAT disk's is: what the test does to the folder above it
            // is done to its own.
            ASSERT_TRUE(usual.isValid());
            folder = usual.filePath("disk");
            ASSERT_TRUE(QDir().mkpath(folder));
            return;
        }
        fat.emplace(everyUser_);
        if (!fat->mounted())
            SKIP_FOR(fat->lack(), "no FAT disk: " + fat->why());
        folder = fat->path();
    }
    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir usual;
    std::optional<FatDisk> fat;
    QString folder;
    bool everyUser_ = false;  // another user uses the disk (FatDisk)
};

// The same disks where another user, the clerk, uses them too: only root may run a process of his.
class OnEveryDiskWithTheClerk : public OnEveryDisk {
protected:
    OnEveryDiskWithTheClerk() { everyUser_ = true; }
    void SetUp() override
    {
        if (::geteuid() != 0)
            SKIP_FOR(Lack::RootsRight, "only root may run a process of the clerk's own");
        OnEveryDisk::SetUp();
    }
};

std::string diskName(const ::testing::TestParamInfo<Disk>& info)
{
    return info.param == Disk::Fat ? "Fat" : "Usual";
}
INSTANTIATE_TEST_SUITE_P(Disks, OnEveryDisk, ::testing::Values(Disk::Usual, Disk::Fat), diskName);
INSTANTIATE_TEST_SUITE_P(Disks, OnEveryDiskWithTheClerk, ::testing::Values(Disk::Usual, Disk::Fat), diskName);

// Any name the folder takes is written: the staged name is shortened to fit in the folder, with room for the
// engine's journal beside it, and keeps the type. Every disk takes names of each letter, but FAT through FUSE
// (fusefat), which takes names of ASCII alone: a name of another letter is no clerk's name there, and is refused.
TEST_P(OnEveryDisk, AStagedNameFitsWhateverTheNameIsAndKeepsTheType)
{
    const bool asciiAlone = fat && fat->throughFuse();
    for (const QString& letter : {QString("n"), QString::fromUtf8("\u00e9"), QString::fromUtf8("\U0001F600")}) {
        QFile probe(file(letter + ".t"));
        const bool taken = probe.open(QIODevice::WriteOnly);
        probe.close();
        if (asciiAlone && letter.at(0).unicode() >= 0x80) {
            EXPECT_FALSE(taken) << "fusefat took a name of " << letter.toStdString();
            probe.remove();
            continue;
        }
        ASSERT_TRUE(taken) << "no name of " << letter.toStdString()
                           << " on this disk: " << probe.errorString().toStdString();
        probe.remove();
        for (int bytes = 250; bytes <= 255; ++bytes) {
            const QString type = ".mdb";
            QString base;
            while (QFile::encodeName(base + letter + type).size() <= bytes)
                base += letter;
            const QString target = file(base + type);
            SCOPED_TRACE(
                QString("%1 bytes of %2").arg(QFile::encodeName(base + type).size()).arg(letter).toStdString());
            {
                filegate::Writer w(target);
                EXPECT_TRUE(w.path().endsWith(type));
                // The engine can make its journal beside it.
                QFile journal(w.path() + "-journal");
                EXPECT_TRUE(journal.open(QIODevice::WriteOnly)) << journal.errorString().toStdString();
                journal.close();
                journal.remove();
                put(w.path(), "whole");
                w.commit();
            }
            EXPECT_EQ(bytesOf(target), "whole");
            EXPECT_EQ(files(), QStringList{QFileInfo(target).fileName()});
            QFile::remove(target);
        }
    }
}

// The staged name keeps to the folder's own limit (pathconf), in bytes, and to the 255 characters FAT counts in
// UTF-16 whatever larger number of bytes it says it takes; the tag stays whole and no character is split.
TEST(StagedName, KeepsToTheFoldersLimit)
{
    const QString smile = QString::fromUtf8("\U0001F600");
    struct Case {
        const char* disk;
        long nameMax;
        QString base;
        QString suffix;
        QString expected;
    };
    const Case cases[] = {
        {"usual, fits", 255, "fees", "csv", "fees~tag.csv"},
        {"minix v1, the type shortened last", 14, "fees", "csv", "~tag.c"},
        {"minix v2", 30, QString(40, 'n'), "mdb", QString(14, 'n') + "~tag.mdb"},
        {"usual, long", 255, QString(300, 'n'), "mdb", QString(239, 'n') + "~tag.mdb"},
        {"usual, four-byte letters", 255, smile.repeated(100), "mdb", smile.repeated(59) + "~tag.mdb"},
        {"FAT, long", 1530, QString(300, 'n'), "mdb", QString(239, 'n') + "~tag.mdb"},
        {"FAT, four-byte letters", 1530, smile.repeated(200), "mdb", smile.repeated(119) + "~tag.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        EXPECT_EQ(filegate::stagedName(c.base, c.suffix, "~tag", c.nameMax).toStdString(), c.expected.toStdString());
    }
}

// A folder that takes shorter names than the usual 255 bytes, as pathconf says: the staged file's name keeps to
// it, and a file of the longest name it takes is replaced.
TEST(StagedFile, ANameFitsAFolderOfShortNames)
{
    ShortNameDisk disk(30);
    if (!disk.mounted())
        SKIP_FOR(disk.lack(), "no disk of short names: " + disk.why());
    const QString target = disk.file(QString(26, 'n') + ".mdb");
    put(target, "old");
    {
        filegate::Writer w(target);
        EXPECT_LE(QFile::encodeName(QFileInfo(w.path()).fileName()).size(), 30);
        put(w.path(), "new");
        w.commit();
    }
    EXPECT_EQ(bytesOf(target), "new");
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()});
}

// A staged file nothing wrote is no file: its commit fails as a file not there does, and the clerk's file stays;
// one opened to be written anew and left empty is an empty export, and is committed.
TEST_P(OnEveryDisk, ACommitOfAFileNeverWrittenFails)
{
    const QString target = file("fees.csv");
    put(target, "the clerk's file");
    {
        filegate::Writer never(target);
        EXPECT_TRUE(QFileInfo(never.path()).isFile());
        try {
            never.commit();
            ADD_FAILURE() << "committed a file nothing wrote";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.description, dao::writeError(target, ENOENT).description);
        }
    }
    EXPECT_EQ(bytesOf(target), "the clerk's file");
    EXPECT_EQ(files(), QStringList{"fees.csv"});
    {
        filegate::Writer empty(target);
        put(empty.path(), {});
        empty.commit();
    }
    EXPECT_EQ(bytesOf(target), "");
    EXPECT_EQ(files(), QStringList{"fees.csv"});
}

// The clerk's own user, whose kernel watches (inotify instances) the test takes: a user no other process runs as.
constexpr uid_t kClerk = 61234;

// Runs `part` in a process of kClerk's whose inotify instances are all taken, as a clerk's are where other
// programs (editors, file sync) hold them all: no watch can be made in it. Its failures come back, empty when
// none.
QString withoutWatches(const std::function<QString()>& part)
{
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        QString failures;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kClerk) != 0 || ::setuid(kClerk) != 0) {
            failures = "cannot become the clerk";
        } else {
            while (::inotify_init1(IN_CLOEXEC) >= 0) {
            }
            const int why = errno;
            const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (why != EMFILE || probe < 0)
                failures = "the watches were not used up alone";
            else
                failures = part();
        }
        const QByteArray text = failures.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(out[1], text.constData(), std::size_t(text.size()));
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the clerk's process ended abnormally: " + QString::fromUtf8(text);
    return QString::fromUtf8(text);
}

// Where no kernel watch can be had, the disk's time tells a staged file nothing wrote, and where the disk keeps
// no time a write moves (FAT), an empty staged file is refused in words that say why: either way the clerk's
// file stays. A written file is committed.
TEST_P(OnEveryDiskWithTheClerk, WhereNoWatchCanBeHadAFileNeverWrittenStillFails)
{
    QFile limit("/proc/sys/fs/inotify/max_user_instances");
    if (!limit.open(QIODevice::ReadOnly) || limit.readAll().trimmed().toLong() > 4096)
        SKIP_FOR(Lack::Means, "the user's inotify instances are too many to take them all");
    const bool timesMove = GetParam() == Disk::Usual;
    if (timesMove) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kClerk, kClerk), 0);
    }
    // The clerk reaches the folder through the test's own folder above it.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), 0755), 0);
    const QString target = file("fees.csv");
    put(target, "the clerk's file");
    const QString unsure = QString(
                               "Path/File access error: '%1' (the new file is empty, and this disk cannot show "
                               "that anything wrote it: it is not saved)")
                               .arg(target);
    const QString failures = withoutWatches([&] {
        QStringList failed;
        // Each staged file as `write` leaves it, and what the clerk's file then holds.
        const auto commit = [&](const char* what, const std::function<void(const QString&)>& write,
                                const QString& error, const QByteArray& after) {
            try {
                filegate::Writer w(target);
                write(w.path());
                w.commit();
                if (!error.isEmpty())
                    failed << QString("%1: committed").arg(what);
            } catch (const dao::Error& e) {
                if (e.description != error)
                    failed << QString("%1: %2").arg(what, e.description);
            }
            if (bytesOf(target) != after || files() != QStringList{"fees.csv"})
                failed << QString("%1: left %2 with %3").arg(what, files().join(' '), bytesOf(target));
        };
        const auto nothing = [](const QString&) {};
        const auto empty = [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); };
        const auto whole = [](const QString& path) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("new");
        };
        const QString neverWritten = dao::writeError(target, ENOENT).description;
        commit("never written", nothing, timesMove ? neverWritten : unsure, "the clerk's file");
        commit("opened anew, left empty", empty, timesMove ? QString() : unsure,
               timesMove ? QByteArray() : QByteArray("the clerk's file"));
        commit("written", whole, {}, "new");
        return failed.join('\n');
    });
    EXPECT_EQ(failures.toStdString(), "");
}

// A template goes into the staged file the writer made, which keeps its inode and its private mode.
TEST(StagedFile, ATemplateIsCopiedIntoTheStagedFile)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath("export.mdb");
    put(templ, QByteArray(100000, 't'));
    const QString target = dir.filePath("fees.mdb");
    put(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    filegate::Writer w(target);
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(QFile::encodeName(w.path()).constData(), &before), 0);
    filegate::copyTemplate(templ, w.path());
    ASSERT_EQ(::stat(QFile::encodeName(w.path()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(testsupport::octal(after.st_mode & 0777), testsupport::octal(0600));
    EXPECT_EQ(bytesOf(w.path()), bytesOf(templ));
    w.commit();
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
    EXPECT_EQ(testsupport::octal(after.st_mode & 0777), testsupport::octal(0640));
    EXPECT_EQ(bytesOf(target), bytesOf(templ));

    try {
        filegate::copyTemplate(dir.filePath("none.mdb"), dir.filePath("x~1.mdb"));
        ADD_FAILURE() << "copied a template not there";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number, dao::errFileNotFound);
    }
    // Only into a staged file that is there: none is made.
    EXPECT_THROW(filegate::copyTemplate(templ, dir.filePath("x~1.mdb")), dao::Error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x~1.mdb")));
}

// A template copied as a new file is the clerk's to write whatever the template's mode; a name already there is
// refused and keeps its file; a disk that cannot hold the copy whole keeps none of it.
TEST(StagedFile, ATemplateCopiedAsANewFileIsWholeOrNothing)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath("export.mdb");
    put(templ, QByteArray(100000, 't'));
    ASSERT_EQ(::chmod(QFile::encodeName(templ).constData(), 0444), 0);
    const QString copy = dir.filePath("taglist.mdb");
    ASSERT_TRUE(filegate::copyTemplateToNew(templ, copy));
    EXPECT_EQ(bytesOf(copy), bytesOf(templ));
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFileDevice::WriteOwner);
    put(copy, "the lists");
    EXPECT_FALSE(filegate::copyTemplateToNew(templ, copy));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(bytesOf(copy), "the lists");
    EXPECT_THROW(filegate::copyTemplateToNew(dir.filePath("none.mdb"), dir.filePath("new.mdb")), dao::Error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("new.mdb")));

    FullDisk disk;
    REQUIRE_MOUNTED(disk);
    disk.leave(8 * 1024);
    EXPECT_FALSE(filegate::copyTemplateToNew(templ, disk.file("DATA0001.mdb")));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(disk.files(), QStringList());
}

// A failure is read with nothing of its write beside the chosen file, whichever way its message comes: a
// message box shown in an error's handler, or a long run's failure path. The message names the chosen file,
// the engine's full disk too. A question asked while the file is written leaves the write be.
class FailedWrite : public SeamTest {
protected:
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The folder's files while the next message is up.
    void watchNextMessage()
    {
        seam.onMsgBox([this](const QString&) { whileShown = files(); });
    }

    QTemporaryDir dir;
    QStringList whileShown;
};

TEST_F(FailedWrite, AMessageInTheErrorsHandlerComesAfterTheStagedFileAndItsJournalAreGone)
{
    const QString target = dir.filePath("fees.mdb");
    {
        filegate::Writer w(target);
        put(w.path(), QByteArray(8192, 'x'));
        put(w.path() + "-journal", "a hot journal");
        const QString staged = QFileInfo(w.path()).fileName();

        watchNextMessage();
        seam.answerMsgBox(vbYes);
        platform::seam().MsgBox("Replace '" + w.path() + "'?", vbYesNo);
        EXPECT_EQ(whileShown, (QStringList{staged, staged + "-journal"}));
        EXPECT_EQ(seam.messages().back(), "Replace '" + target + "'?");

        watchNextMessage();
        seam.answerMsgBox(vbOK);
        seam.answerMsgBox(vbOK);
        try {
            throw dao::diskFullError();
        } catch (const dao::Error& e) {
            platform::seam().MsgBox(e.description, vbOKOnly);
            platform::seam().MsgBox("error creating export file", vbOKOnly);
        }
        EXPECT_EQ(whileShown, QStringList());
        EXPECT_EQ(seam.messages().at(1), "Not enough space on disk to write '" + target + "'.");
        // What writes the staged file after its message (a driver letting go of it) is taken away with the writer.
        put(w.path(), "written out late");
    }
    EXPECT_EQ(files(), QStringList());
}

TEST_F(FailedWrite, ALongRunsFailurePathLeavesTheOldFileAloneBesideItsMessages)
{
    const QString target = dir.filePath("fees.xls");
    put(target, "the old sheet");
    filegate::Writer w(target);
    put(w.path(), QByteArray(16383, 'r'));
    {
        platform::LongRun run(dir.path());
        run.step("Error creating file");
        watchNextMessage();
        seam.answerMsgBox(vbOK);
        seam.answerMsgBox(vbOK);
        run.fail(dao::Error(3010, "'" + w.path() + "' holds at most 16383 records: no more can be added."),
                 platform::LongRun::Order::StepFirst);
    }
    EXPECT_EQ(whileShown, QStringList{"fees.xls"});
    EXPECT_EQ(seam.messages().at(1), "'" + target + "' holds at most 16383 records: no more can be added.");
    EXPECT_EQ(bytesOf(target), "the old sheet");
    EXPECT_THROW(w.commit(), dao::Error);
    EXPECT_EQ(files(), QStringList{"fees.xls"});
}

// Two windows: one writes a file and lets windows run (DoEvents) before it commits it, or holds it between two
// of its commands; meanwhile the other fails, by each way a failure is told. The failure gives up its own
// command's file, before its message, and only that: the first window's file completes.
TEST_F(FailedWrite, AnotherWindowsFailureLeavesTheFileOfTheWindowThatLetItRun)
{
    enum class Way { RunTimeError, LongRunFailure, MessageInHandler };
    const QString target = dir.filePath("fees.csv");
    const QString other = dir.filePath("other.csv");
    for (const bool between : {false, true})
        for (const Way way : {Way::RunTimeError, Way::LongRunFailure, Way::MessageInHandler}) {
            SCOPED_TRACE(::testing::Message()
                         << (between ? "between its commands, " : "while it lets windows run, ") << "way " << int(way));
            put(target, "the clerk's file");
            put(other, "the other file");
            QWidget exporting, failing;
            auto* start = new QPushButton("Export", &exporting);
            auto* finish = new QPushButton("Finish", &exporting);
            auto* fail = new QPushButton("Run", &failing);
            exporting.show();
            failing.show();
            std::optional<filegate::Writer> staged;
            platform::onClick(start, [&] {
                staged.emplace(target);
                put(staged->path(), "the export");
                if (!between)
                    platform::seam().DoEvents();
            });
            platform::onClick(finish, [&] {
                staged->commit();
                staged.reset();
            });
            platform::onClick(fail, [&] {
                filegate::Writer own(other);
                put(own.path(), "half of it");
                const dao::Error e(3026, "Not enough space on disk.");
                switch (way) {
                case Way::RunTimeError:
                    throw e;
                case Way::LongRunFailure: {
                    platform::LongRun run(dir.path());
                    run.step("Error creating file");
                    run.fail(e);
                    break;
                }
                case Way::MessageInHandler:
                    try {
                        throw e;
                    } catch (const dao::Error& failed) {
                        platform::seam().MsgBox(failed.description, vbOKOnly);
                    }
                }
            });
            watchNextMessage();
            seam.answerMsgBox(vbOK);
            if (way == Way::LongRunFailure)
                seam.answerMsgBox(vbOK);
            const auto failOther = [&] { QTest::mouseClick(fail, Qt::LeftButton); };
            if (between) {
                QTest::mouseClick(start, Qt::LeftButton);
                failOther();
            } else {
                seam.onDoEvents(failOther);
                QTest::mouseClick(start, Qt::LeftButton);
            }
            EXPECT_EQ(whileShown.size(), 3) << qPrintable(whileShown.join(" "));
            EXPECT_TRUE(whileShown.contains("fees.csv") && whileShown.contains("other.csv"));
            EXPECT_TRUE(whileShown.filter(QRegularExpression("^fees~.*\\.csv$")).size() == 1)
                << qPrintable(whileShown.join(' '));
            QTest::mouseClick(finish, Qt::LeftButton);
            seam.verifyNothingLeft();
            EXPECT_EQ(bytesOf(target), "the export");
            EXPECT_EQ(bytesOf(other), "the other file");
            EXPECT_EQ(files(), (QStringList{"fees.csv", "other.csv"}));
        }
}

}  // namespace

namespace {

// What is made in the program folder for a later run takes the main database's bits and group whatever the
// umask: each way the layer makes a file or folder, in the program folder, in a folder in it, and elsewhere. A
// new file the clerk names there (an export into the program folder) follows his umask, and a file replaced
// keeps what it was.
TEST(BesideTheDatabase, WhatIsMadeThereTakesTheDatabasesBitsAndGroup)
{
    QTemporaryDir root;
    const QString program = QDir(root.path()).filePath("program");
    const QString elsewhere = QDir(root.path()).filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(program) && QDir().mkpath(elsewhere));
    const QString templ = QDir(root.path()).filePath("backup.mdb");
    put(templ, "template");
    ASSERT_EQ(::chmod(QFile::encodeName(templ).constData(), 0444), 0);
    const QString database = QDir(program).filePath("kelva.mdb");
    put(database, "database");
    // A group of the program's other than its own, where it may give one (root); else its own.
    const gid_t group = ::geteuid() == 0 ? 61950 : ::getegid();
    ASSERT_EQ(::chown(QFile::encodeName(database).constData(), static_cast<uid_t>(-1), group), 0);
    ownfiles::setProgramFolderSource([&] { return program; });
    const mode_t was = ::umask(077);

    struct Made {
        QString path;
        mode_t mode;
        gid_t group;
    };
    const auto made = [](const QString& path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return Made{path, 07777, 0};
        return Made{path, mode_t(st.st_mode & 07777), st.st_gid};
    };
    const auto write = [](const QString& path, filegate::NewFile newFile = filegate::NewFile::KeptByTheProgram) {
        filegate::Writer w(path, newFile);
        put(w.path(), "new");
        w.commit();
    };
    const QString replaced = QDir(program).filePath("replaced.csv");
    put(replaced, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0604), 0);
    for (const mode_t dbMode : {mode_t(0664), mode_t(0640)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), dbMode), 0);
        const mode_t folderMode = dbMode | ((dbMode & 0444) >> 2);
        const QString in = QDir(program).filePath(QString("backup%1").arg(dbMode, 0, 8));
        const QString out = QDir(elsewhere).filePath(QString("backup%1").arg(dbMode, 0, 8));
        for (const QString& base : {in, out}) {
            ASSERT_TRUE(filegate::makeFolders(base + "/.newset"));
            ASSERT_TRUE(filegate::copyTemplateToNew(templ, base + "/.newset/DATA0001.mdb"));
            write(base + "/kelvaupd04.mdb");
        }
        write(QDir(program).filePath(QString("update%1.mdb").arg(dbMode, 0, 8)));
        const QString exported = QDir(program).filePath(QString("fees%1.csv").arg(dbMode, 0, 8));
        write(exported, filegate::NewFile::Clerks);
        write(replaced, filegate::NewFile::Clerks);
        write(replaced, filegate::NewFile::KeptByTheProgram);
        const std::vector<std::tuple<QString, mode_t, bool>> expected = {
            {in, folderMode, true},
            {in + "/.newset", folderMode, true},
            {in + "/.newset/DATA0001.mdb", dbMode, true},
            {in + "/kelvaupd04.mdb", dbMode, true},
            {QDir(program).filePath(QString("update%1.mdb").arg(dbMode, 0, 8)), dbMode, true},
            {out, 0700, false},
            {out + "/.newset", 0700, false},
            {out + "/.newset/DATA0001.mdb", 0600, false},
            {out + "/kelvaupd04.mdb", 0600, false},
            {exported, 0600, false},
            {replaced, 0604, false},
        };
        for (const auto& [path, mode, ofDatabase] : expected) {
            const Made m = made(path);
            EXPECT_EQ(QString::number(m.mode, 8).toStdString(), QString::number(mode, 8).toStdString())
                << qPrintable(path);
            if (ofDatabase) {
                EXPECT_EQ(m.group, group) << qPrintable(path);
            }
        }
        // The clerk's export is his own group's, not the database's.
        EXPECT_EQ(made(exported).group, ::getegid());
    }
    // A folder that is there is no failure; a file in a folder's place is.
    EXPECT_TRUE(filegate::makeFolders(program));
    EXPECT_FALSE(filegate::makeFolders(database));
    ::umask(was);
    ownfiles::setProgramFolderSource({});
}

}  // namespace

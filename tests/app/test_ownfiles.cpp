#include "app/globals.h"
#include "app/ownfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What the program may never replace, by name in its folder.
const QStringList kOwnNames = {
    "kelva",          "kelva.mdb",      "kelva.mdb-wal",  "kelva.mdb-shm",     "kelva.mdb-journal",
    ".kelva.lock",    "export.mdb",     "backup.mdb",     "backupAllSess.mdb", "export.xls",
    "export.dbf",     "export.wk1",     "exportpre1.xls", "exportpre2.xls",    "exportpre3.xls",
    "exportpre4.xls", "exportpre5.xls", "exportpre6.xls", "elleg.xls",         "kvdis.txt"};
// What no command may even read while the program runs.
const QStringList kWorkingNames = {"kelva.mdb-wal", "kelva.mdb-shm", "kelva.mdb-journal", ".kelva.lock"};

void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
}

void symlink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << qPrintable(link);
}

// A program folder of files named as the program's own (the journal files and the lock left out: they
// count whether there or not), and another folder for the clerk's files.
class OwnFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && other.isValid());
        g() = Globals{};
        g().ProgramFolder = program.path();
        for (const QString& name : kOwnNames)
            if (!kWorkingNames.contains(name))
                touch(programFile(name));
        previous = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        g() = Globals{};
    }
    QString programFile(const QString& name) const { return QDir(program.path()).filePath(name); }
    QString otherFile(const QString& name) const { return QDir(other.path()).filePath(name); }

    QTemporaryDir program, other;
    QString previous;
};

TEST_F(OwnFilesTest, EveryOwnNameInTheProgramFolderInAnyCase)
{
    for (const QString& name : kOwnNames)
        for (const QString& spelled : {name, name.toUpper(), name.left(1).toUpper() + name.mid(1)}) {
            EXPECT_TRUE(ownfiles::isOwnFile(programFile(spelled))) << qPrintable(spelled);
            EXPECT_EQ(ownfiles::isWorkingFile(programFile(spelled)), kWorkingNames.contains(name))
                << qPrintable(spelled);
        }
    // Only in the program folder, and only these names.
    for (const QString& name : kOwnNames) {
        touch(otherFile(name));
        EXPECT_FALSE(ownfiles::isOwnFile(otherFile(name))) << qPrintable(name);
        EXPECT_FALSE(ownfiles::isWorkingFile(otherFile(name))) << qPrintable(name);
    }
    for (const char* name : {"kelva.mdb.bak", "kelva.md", "morvex234.mdb", "export", "kvdis.txt.old", "backup",
                             "taglist.mdb", "kelva.mdb-wal2", ""})
        EXPECT_FALSE(ownfiles::isOwnFile(programFile(name))) << name;
    EXPECT_FALSE(ownfiles::isOwnFile(QString()));
    EXPECT_FALSE(ownfiles::isOwnFile(program.path()));
}

TEST_F(OwnFilesTest, TheProgramRunningIsOneWhereverItIs)
{
    EXPECT_TRUE(ownfiles::isOwnFile(QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(ownfiles::isWorkingFile(QCoreApplication::applicationFilePath()));
}

TEST_F(OwnFilesTest, RelativePathsAndLinksLeadToThem)
{
    QDir::setCurrent(program.path());
    EXPECT_TRUE(ownfiles::isOwnFile("kelva.mdb-wal"));
    EXPECT_TRUE(ownfiles::isWorkingFile("KELVA.MDB-SHM"));
    EXPECT_TRUE(ownfiles::isOwnFile("./kelva"));
    QDir(other.path()).mkdir("sub");
    EXPECT_TRUE(ownfiles::isOwnFile(otherFile("sub/../../") + QFileInfo(program.path()).fileName() + "/export.mdb"));

    // A linked folder, a link to a file, a link to a link, a link to a journal not made yet, a hard link.
    symlink(program.path(), otherFile("linked"));
    symlink(programFile("kvdis.txt"), otherFile("terms.txt"));
    symlink(otherFile("terms.txt"), otherFile("again.txt"));
    symlink(programFile("kelva.mdb-journal"), otherFile("journal.mdb"));
    symlink("../" + QFileInfo(program.path()).fileName() + "/Kelva.mdb-wal", otherFile("relative.txt"));
    ASSERT_EQ(::link(QFile::encodeName(programFile("backup.mdb")).constData(),
                     QFile::encodeName(otherFile("hard.mdb")).constData()),
              0);
    for (const char* name : {"linked/EXPORT.MDB", "linked/kelva.mdb-shm", "terms.txt", "again.txt", "journal.mdb",
                             "relative.txt", "hard.mdb"})
        EXPECT_TRUE(ownfiles::isOwnFile(otherFile(name))) << name;
    for (const char* name : {"linked/.kelva.lock", "journal.mdb", "relative.txt"})
        EXPECT_TRUE(ownfiles::isWorkingFile(otherFile(name))) << name;
    for (const char* name : {"terms.txt", "hard.mdb", "linked/kelva.mdb"})
        EXPECT_FALSE(ownfiles::isWorkingFile(otherFile(name))) << name;

    // A copy is the clerk's own file; so is a link that leads elsewhere.
    ASSERT_TRUE(QFile::copy(programFile("export.mdb"), otherFile("copy.mdb")));
    symlink(otherFile("nowhere.mdb"), otherFile("dangling.mdb"));
    for (const char* name : {"copy.mdb", "dangling.mdb", "linked/fees.csv"})
        EXPECT_FALSE(ownfiles::isOwnFile(otherFile(name))) << name;
}

// The check reads names and inodes only: not one of the files is opened, as another descriptor of the
// main database's files would take SQLite's locks from the running program.
TEST_F(OwnFilesTest, OpensNoFile)
{
    symlink(programFile("kelva.mdb-wal"), otherFile("link.txt"));
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(inotify_add_watch(fd, QFile::encodeName(program.path()).constData(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(fd, QFile::encodeName(other.path()).constData(), IN_OPEN), 0);
    for (const QString& name : kOwnNames) {
        EXPECT_TRUE(ownfiles::isOwnFile(programFile(name)));
        ownfiles::isWorkingFile(otherFile(name));
    }
    EXPECT_TRUE(ownfiles::isOwnFile(otherFile("link.txt")));
    char events[4096];
    EXPECT_LE(::read(fd, events, sizeof events), 0);
    ::close(fd);
}

TEST_F(OwnFilesTest, TheRefusalsNameTheFile)
{
    EXPECT_EQ(ownfiles::targetRefusal("/opt/kelva/kelva.mdb-wal"),
              "/opt/kelva/kelva.mdb-wal is one of KELVA Morvex's own files and cannot be replaced.  Please choose "
              "another name.");
    EXPECT_EQ(ownfiles::sourceRefusal("/opt/kelva/.kelva.lock"),
              "/opt/kelva/.kelva.lock is one of KELVA Morvex's own working files and cannot be opened.  Please "
              "choose another file.");
}

// The build lays out in the program folder just the files the program knows as its own: the folder made here
// as the build makes it (the templates' writer and the installation of the data files) holds each shipped
// file and nothing else but the main database and the empty backup folder.
TEST(ShippedFilesTest, AreWhatTheBuildLaysOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(QProcess::execute(KELVA_TEMPLATES_WRITER, {folder.path()}), 0);
    EXPECT_EQ(QProcess::execute(KELVA_CMAKE_COMMAND, {"-DDATA_DIR=" KELVA_DATA_DIR, "-DPROGRAM_DIR=" + folder.path(),
                                                      "-P", KELVA_SOURCE_DIR "/data/install_files.cmake"}),
              0);
    QSet<QString> laidOut;
    for (QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        laidOut << QDir(folder.path()).relativeFilePath(it.next());
    QSet<QString> expected(ownfiles::shippedFiles().begin(), ownfiles::shippedFiles().end());
    expected << "kelva.mdb";
    EXPECT_EQ(laidOut, expected);
    EXPECT_TRUE(QFileInfo(QDir(folder.path()).filePath("backup")).isDir());
}

}  // namespace

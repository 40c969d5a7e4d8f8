#include "app/globals.h"
#include "platform/files/filegate.h"
#include "platform/files/ownfiles.h"
#include "platform/jet/DriverTable.h"
#include "platform/jet/dbase.h"
#include "platform/jet/texttable.h"
#include "platform/jet/xlscopy.h"
#include "platform/jet/xlsread.h"
#include "platform/report/ReportDocument.h"
#include "platform/seam/Printer.h"
#include "userdata/importcsv.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the program may never replace, by name in its folder.
const QStringList kOwnNames = {
    "kelva",          "kelva.mdb",      "kelva.mdb-wal",  "kelva.mdb-shm",     "kelva.mdb-journal",
    ".kelva.lock",    "export.mdb",     "backup.mdb",     "backupAllSess.mdb", "export.xls",
    "export.dbf",     "export.wk1",     "exportpre1.xls", "exportpre2.xls",    "exportpre3.xls",
    "exportpre4.xls", "exportpre5.xls", "exportpre6.xls", "elleg.xls",         "kvdis.txt"};
// The files the program keeps in its backup folder.
const QStringList kBackupNames = {"backup/backupAllSess.mdb", "backup/DATA0001.mdb", "backup/taglist.mdb"};
// What no command may even read while the program runs (only the database engine opens them).
const QStringList kWorkingNames = {"kelva.mdb", "kelva.mdb-wal", "kelva.mdb-shm", "kelva.mdb-journal", ".kelva.lock"};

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
// count whether there or not; the main database is there), and another folder for the clerk's files.
class OwnFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && other.isValid());
        g() = Globals{};
        g().ProgramFolder = program.path();
        for (const QString& name : kOwnNames)
            if (!kWorkingNames.contains(name) || name == "kelva.mdb")
                touch(programFile(name), name.toUtf8());
        QDir(program.path()).mkdir("backup");
        for (const QString& name : kBackupNames)
            touch(programFile(name), name.toUtf8());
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
    for (const char* name :
         {"kelva.mdb.bak", "kelva.md", "morvex234.mdb", "export", "kvdis.txt.old", "backup", "taglist.mdb",
          "kelva.mdb-wal2", "backup/DATA.mdb", "backup/taglist.xls", "backup/other.mdb", ""})
        EXPECT_FALSE(ownfiles::isOwnFile(programFile(name))) << name;
    // The backup folder's files, there or not, in any case; not the same names elsewhere.
    for (const char* name : {"backup/backupAllSess.mdb", "backup/BACKUPALLSESS.MDB", "backup/DATA0001.mdb",
                             "backup/data0417.mdb", "backup/taglist.mdb", "backup/TagList.mdb"}) {
        EXPECT_TRUE(ownfiles::isOwnFile(programFile(name))) << name;
        EXPECT_FALSE(ownfiles::isWorkingFile(programFile(name))) << name;
    }
    QDir(other.path()).mkdir("backup");
    for (const QString& name : kBackupNames) {
        touch(otherFile(name));
        EXPECT_FALSE(ownfiles::isOwnFile(otherFile(name))) << qPrintable(name);
    }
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
    ASSERT_EQ(::link(QFile::encodeName(programFile("backup/taglist.mdb")).constData(),
                     QFile::encodeName(otherFile("tags.mdb")).constData()),
              0);
    symlink(programFile("backup"), otherFile("saved"));
    for (const char* name : {"linked/EXPORT.MDB", "linked/kelva.mdb-shm", "terms.txt", "again.txt", "journal.mdb",
                             "relative.txt", "hard.mdb", "tags.mdb", "saved/DATA0002.mdb", "linked/backup/taglist.mdb"})
        EXPECT_TRUE(ownfiles::isOwnFile(otherFile(name))) << name;
    for (const char* name : {"linked/.kelva.lock", "journal.mdb", "relative.txt", "linked/kelva.mdb"})
        EXPECT_TRUE(ownfiles::isWorkingFile(otherFile(name))) << name;
    for (const char* name : {"terms.txt", "hard.mdb"})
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

// Every way a file the clerk names is written, each given one target.
struct WritePath {
    const char* name;
    std::function<void(const QString&)> write;
};
const WritePath kWritePaths[] = {
    {"Writer",
     [](const QString& target) {
         filegate::Writer w(target);
         touch(w.path(), "new");
         w.commit();
     }},
    {"PrinterPdf",
     [](const QString& target) {
         platform::Printer printer(target);
         printer.Print("a line");
         printer.EndDoc();
     }},
    {"ReportPdf",
     [](const QString& target) {
         platform::report::Design design;
         design.detail.height = 240;
         platform::report::Document(design, {}, {{}}).writePdf(target);
     }},
};

// Every entry under a folder, links not followed, with its inode and, for a file, its bytes.
QStringList folderState(const QString& root)
{
    QStringList state;
    for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QString line = QDir(root).relativeFilePath(path) + " " + QString::number(st.st_ino);
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            line += " " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        }
        state << line;
    }
    state.sort();
    return state;
}

// Each writing path refuses every one of the program's own files, by any name that leads to it: the refusal
// names the file as given, and not a byte, inode or name of either folder changes.
TEST_F(OwnFilesTest, EveryWriterRefusesEveryOwnFileAndChangesNothing)
{
    QStringList targets;
    for (const QString& name : kOwnNames + kBackupNames) {
        const QFileInfo file(programFile(name));
        targets << file.filePath() << file.dir().filePath(file.fileName().toUpper());
    }
    int n = 0;
    for (const QString& name : kOwnNames + kBackupNames) {
        const QString link = otherFile(QString("link%1.pdf").arg(++n));
        symlink(programFile(name), link);
        targets << link;
        if (QFileInfo::exists(programFile(name))) {
            const QString hard = otherFile(QString("hard%1.pdf").arg(n));
            ASSERT_EQ(::link(QFile::encodeName(programFile(name)).constData(), QFile::encodeName(hard).constData()), 0);
            targets << hard;
        }
    }
    targets << QCoreApplication::applicationFilePath();
    const QStringList before = folderState(program.path()) + folderState(other.path());
    for (const WritePath& path : kWritePaths)
        for (const QString& target : targets) {
            try {
                path.write(target);
                ADD_FAILURE() << path.name << " wrote " << qPrintable(target);
            } catch (const dao::Error& e) {
                EXPECT_TRUE(filegate::isRefusal(e)) << path.name << " " << qPrintable(e.description);
                EXPECT_EQ(e.description, ownfiles::targetRefusal(target)) << path.name;
            }
            EXPECT_EQ(folderState(program.path()) + folderState(other.path()), before)
                << path.name << " " << qPrintable(target);
        }
    // A name of the clerk's own is written, and nothing is left beside it.
    for (const WritePath& path : kWritePaths) {
        const QString target = otherFile(QString("%1.pdf").arg(path.name));
        path.write(target);
        EXPECT_TRUE(QFileInfo(target).isFile()) << path.name;
    }
    EXPECT_EQ(QDir(other.path()).entryList({"*~*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// The name is looked at again just before the file takes its place: a name that has come to lead to one of
// the program's own files since the write began (a link put there meanwhile) is refused then, and an abandoned
// write gives its file to no such name, not even to a journal not there.
TEST_F(OwnFilesTest, TheWriterChecksTheFinalNameJustBeforeReplacingIt)
{
    const QStringList before = folderState(program.path());
    {
        filegate::Writer w(otherFile("late.csv"));
        touch(w.path(), "new");
        symlink(programFile("kelva.mdb"), otherFile("late.csv"));
        try {
            w.commit();
            ADD_FAILURE() << "committed onto the main database";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.description, ownfiles::targetRefusal(otherFile("late.csv")));
        }
    }
    {
        filegate::Writer w(otherFile("late.txt"));
        touch(w.path(), "new");
        symlink(programFile("kelva.mdb-wal"), otherFile("late.txt"));
        w.abandon();
    }
    EXPECT_EQ(folderState(program.path()), before);
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"late.csv", "late.txt"}));
}

// Every reader of a file the clerk chose, given the file's path.
struct ReadPath {
    const char* name;
    const char* linkName;
    std::function<void(const QString&)> read;
    bool namesItsFile = false;  // reads a table of a folder under the table's own name, not any name given
};
const ReadPath kReadPaths[] = {
    {"CommaDelimitedImport", "fees.csv",
     [](const QString& path) {
         dao::Database none;
         userimport::importCsv(userimport::Member::Schedules, path, none, "DATA0001", nullptr);
     }},
    {"Workbook", "fees.xls", [](const QString& path) { jet::readWorkbook(path); }},
    {"WorkbookCopy", "fees.xls", [](const QString& path) { jet::saveWorkbookCopy(path); }},
    {"TextTable", "fees.csv", [](const QString& path) { jet::readTextTable(path); }},
    {"DBaseTable", "fees.dbf", [](const QString& path) { jet::readDbf(path); }},
    {"ExcelDriver", "fees.xls", [](const QString& path) { jet::DriverTable::open(jet::Driver::Excel, path, "fees$"); }},
    {"LotusDriver", "fees.wk1", [](const QString& path) { jet::DriverTable::open(jet::Driver::Lotus, path, "fees:"); }},
    {"DBaseDriver", "fees.dbf",
     [](const QString& path) {
         jet::DriverTable::open(jet::Driver::DBase, QFileInfo(path).absolutePath() + "/", "fees");
     },
     true},
    {"TextDriver", "fees.csv",
     [](const QString& path) {
         jet::DriverTable::open(jet::Driver::Text, QFileInfo(path).absolutePath() + "/", "fees#csv");
     },
     true},
};

// Each reader refuses the main database and the files the program holds, reached through a link (symbolic or
// hard) under a name it reads or named as the main database itself, before anything opens them.
TEST_F(OwnFilesTest, EveryReaderRefusesTheMainDatabaseAndItsWorkingFilesUnopened)
{
    touch(programFile("kelva.mdb-wal"));
    touch(programFile(".kelva.lock"));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(program.path()).constData(), IN_OPEN), 0);
    for (const ReadPath& reader : kReadPaths)
        for (const QString own : {"kelva.mdb", "kelva.mdb-wal", ".kelva.lock"})
            for (const bool hard : {false, true})
                for (const QString& linkName : {QString(reader.linkName), QString("kelva.mdb")}) {
                    if (reader.namesItsFile && linkName != reader.linkName)
                        continue;
                    QDir(other.path()).removeRecursively();
                    QDir().mkpath(other.path());
                    const QString link = otherFile(linkName);
                    if (hard)
                        ASSERT_EQ(::link(QFile::encodeName(programFile(own)).constData(),
                                         QFile::encodeName(link).constData()),
                                  0);
                    else
                        symlink(programFile(own), link);
                    SCOPED_TRACE(std::string(reader.name) + " " + own.toStdString() + (hard ? " hard " : " symbolic ") +
                                 linkName.toStdString());
                    try {
                        reader.read(link);
                        ADD_FAILURE() << "read";
                    } catch (const dao::Error& e) {
                        EXPECT_TRUE(filegate::isRefusal(e)) << qPrintable(e.description);
                        EXPECT_EQ(e.description, ownfiles::sourceRefusal(link));
                    }
                    EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                              QStringList{linkName});
                }
    char events[4096];
    EXPECT_LE(::read(watch, events, sizeof events), 0) << "a file of the program folder was opened";
    ::close(watch);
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

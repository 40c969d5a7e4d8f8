// The generator gives the same bytes on every run, and the build's copy step never overwrites the database
// in the program folder.

#include "support/Skip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The build and source folders come from compile definitions. Outputs lists the files the
// generator writes and the copy step installs, and both groups of tests use it.
const QString DataDir = QStringLiteral(KELVA_DATA_DIR);
const QString SourceDir = QStringLiteral(KELVA_SOURCE_DIR);
const QStringList Outputs{"kelva.mdb", "export.mdb", "backup.mdb", "backupAllSess.mdb", "kvdis.txt"};

// An unopenable file gives an empty digest, so a missing output fails the non-empty assertion
// instead of matching another missing file.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the generator into the given folder and waits up to 60 seconds. A nonzero exit fails the
// calling test and shows the generator's error output.
void generate(const QString& folder)
{
    QProcess p;
    p.start(DataDir + "/kelva_datagen", {"--out", folder, "--disclaimer", SourceDir + "/data/kvdis.txt"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(Generator, TwoRunsGiveIdenticalFilesAndTheBuildsOwn)
{
    QTemporaryDir first, second;
    generate(first.path());
    generate(second.path());
    const QStringList generated = Outputs + QStringList{"kelva_small.mdb"};  // the small one stays in the build
    // Each file must hash the same on both runs and match the copy in the build folder, so any
    // run-to-run difference in the generator shows here.
    for (const QString& name : generated) {
        const QByteArray a = digest(first.filePath(name));
        ASSERT_FALSE(a.isEmpty()) << name.toStdString();
        EXPECT_EQ(a, digest(second.filePath(name))) << name.toStdString();
        EXPECT_EQ(a, digest(DataDir + "/" + name)) << name.toStdString() << " differs from the build's";
    }
    // Closed cleanly: no journal or WAL beside the files, and the rollback journal mode in the header.
    for (const QString& name : QDir(first.path()).entryList(QDir::Files))
        EXPECT_TRUE(generated.contains(name)) << name.toStdString();
    // Bytes 18 and 19 of an SQLite header are the write and read format versions. 1 means the
    // rollback journal and 2 means WAL.
    const QByteArray header = contents(first.filePath("kelva.mdb")).left(20);
    ASSERT_EQ(header.size(), 20);
    EXPECT_EQ(header.left(15), QByteArray("SQLite format 3"));
    EXPECT_EQ(int(header[18]), 1) << "legacy (rollback journal) write version";
    EXPECT_EQ(int(header[19]), 1) << "legacy (rollback journal) read version";
    EXPECT_LT(QFile(first.filePath("kelva.mdb")).size(), 60LL * 1024 * 1024);
}

TEST(Generator, DisclaimerHasCrLfLineEndsAndCallsTheDataASample)
{
    const QByteArray text = contents(DataDir + "/kvdis.txt");
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.endsWith("\r\n"));
    // Equal counts of LF and CRLF mean every LF follows a CR. Equal counts of CR and CRLF mean
    // every CR precedes an LF.
    EXPECT_EQ(text.count("\n"), text.count("\r\n")) << "no bare line feed";
    EXPECT_EQ(text.count("\r"), text.count("\r\n")) << "no bare carriage return";
    EXPECT_TRUE(text.contains("SAMPLE"));
    EXPECT_TRUE(text.contains("not"));
}

// The copy step of the build (data/install_files.cmake).
class InstallStep : public ::testing::Test {
protected:
    QTemporaryDir data, program;
    QString cmake = QStandardPaths::findExecutable("cmake");

    void SetUp() override
    {
        // Without cmake the fixture skips under Lack::Means instead of failing.
        if (cmake.isEmpty())
            SKIP_FOR(Lack::Means, "cmake not found");
        // Each data file holds "new " plus its name, so a test can tell a copied file from one
        // written into the program folder beforehand.
        for (const QString& name : Outputs) {
            QFile f(data.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("new " + name.toUtf8());
        }
    }
    void run()
    {
        QProcess p;
        // cmake -P runs the script alone, with the data and program folders passed as definitions.
        p.start(cmake, {"-DDATA_DIR=" + data.path(), "-DPROGRAM_DIR=" + program.path(), "-P",
                        SourceDir + "/data/install_files.cmake"});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    void write(const QString& name, const QByteArray& text)
    {
        QFile f(program.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(InstallStep, AnEmptyProgramFolderGetsEveryFileAndTheBackupFolder)
{
    run();
    for (const QString& name : Outputs)
        EXPECT_EQ(contents(program.filePath(name)), "new " + name.toUtf8()) << name.toStdString();
    EXPECT_TRUE(QDir(program.filePath("backup")).exists());
}

TEST_F(InstallStep, AnExistingDatabaseIsKeptWhileTheTemplatesAreRefreshed)
{
    // The user's kelva.mdb is never overwritten, while export.mdb is replaced even though it
    // already exists.
    write("kelva.mdb", "the user's own database");
    write("export.mdb", "old template");
    run();
    EXPECT_EQ(contents(program.filePath("kelva.mdb")), "the user's own database");
    EXPECT_EQ(contents(program.filePath("export.mdb")), "new export.mdb");
}

TEST_F(InstallStep, ADatabaseCopiedInNeverLandsBesideAnotherFilesJournal)
{
    // kelva.mdb deleted by hand after a killed run: its journal files stay and would pass their pages on.
    // backup.mdb is refreshed, export.mdb is already the build's own, and backupAllSess.mdb is new.
    const QStringList journals{"-wal", "-shm", "-journal"};
    write("backup.mdb", "old template");
    write("export.mdb", "new export.mdb");
    // Every database name gets all three leftover journal files before the run, including
    // backupAllSess.mdb, which does not exist yet.
    for (const QString& name : QStringList{"kelva.mdb", "backup.mdb", "export.mdb", "backupAllSess.mdb"})
        for (const QString& suffix : journals)
            write(name + suffix, "left over");
    run();
    // Each copied database must arrive with none of its old journal files, which would otherwise
    // be applied to the new pages.
    for (const QString& name : QStringList{"kelva.mdb", "backup.mdb", "backupAllSess.mdb"}) {
        EXPECT_EQ(contents(program.filePath(name)), "new " + name.toUtf8()) << name.toStdString();
        for (const QString& suffix : journals)
            EXPECT_FALSE(QFile::exists(program.filePath(name + suffix))) << (name + suffix).toStdString();
    }
    // export.mdb already holds the data folder's bytes, so it is not copied and its journal files
    // stay.
    for (const QString& suffix : journals)
        EXPECT_TRUE(QFile::exists(program.filePath("export.mdb" + suffix))) << "a file not copied keeps its own";
}

TEST_F(InstallStep, TheUsersDatabaseKeepsItsJournal)
{
    write("kelva.mdb", "the user's own database");
    // The kept database keeps its WAL file too, because it holds the user's last changes.
    write("kelva.mdb-wal", "the user's last changes");
    run();
    EXPECT_EQ(contents(program.filePath("kelva.mdb-wal")), "the user's last changes");
}

}  // namespace

// kelva_datagen: writes the sample main database kelva.mdb, its small copy kelva_small.mdb (for tests that
// start the program without needing the sample's size), the template files and the disclaimer into one
// folder. Same seed, same bytes.
//
//   kelva_datagen --out <folder> --disclaimer <kvdis.txt source> [--seed <n>]

#include "SampleData.h"
#include "TableWriter.h"

#include "buildsettings.h"
#include "db/schema.h"
#include "platform/dao/Database.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The seed used when no --seed is given.
constexpr std::uint64_t DefaultSeed = 20140101;

// A database file with SQLite's side files (-journal, -wal, -shm), so that nothing left from an
// earlier run sits beside a new file of the same name. A file that is absent is skipped; one that
// exists but cannot be removed stops the run.
void removeFile(const QString& path)
{
    for (const QString& p : {path, path + "-journal", path + "-wal", path + "-shm"})
        if (QFile::exists(p) && !QFile::remove(p))
            throw std::runtime_error("cannot remove " + p.toStdString());
}

// Leaves the file on its own: rollback journal, no WAL, every page rewritten in order.
void compact(const QString& path)
{
    sqlite3* db = nullptr;
    // A failed sqlite3_open_v2 may still hand back a handle, so it is closed before throwing.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    try {
        // The journal mode goes back to DELETE before VACUUM, so no -wal file is left beside the
        // published file.
        datagen::exec(db, "PRAGMA journal_mode=DELETE");
        datagen::exec(db, "VACUUM");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    if (sqlite3_close(db) != SQLITE_OK)
        throw std::runtime_error("cannot close " + path.toStdString());
}

// Moves the finished file into place under its own name.
void publish(const QString& temp, const QString& final)
{
    // The old file is removed first because QFile::rename does not replace an existing file.
    removeFile(final);
    if (!QFile::rename(temp, final))
        throw std::runtime_error("cannot write " + final.toStdString());
}

void writeMainDatabase(const QString& folder, std::uint64_t seed)
{
    // Everything is written under a .tmp name, and the finished file is renamed into place only
    // after compaction, so a failed run leaves only the .tmp file.
    const QString temp = folder + "/kelva.mdb.tmp";
    removeFile(temp);
    {
        // The block closes the dao database before compact opens the same file with its own
        // handle.
        dao::Database db = dao::CreateDatabase(temp);
        db::createSchema(db);
        datagen::Sample sample;
        sample.seed = seed;
        sqlite3* h = db.handle();
        // One transaction for all three writers. They run in this order because each leaves in
        // sample what the later ones read.
        datagen::exec(h, "BEGIN");
        datagen::writeLocalities(h, sample);
        datagen::writePhysician(h, sample);
        datagen::writeFamilies(h, sample);
        datagen::exec(h, "COMMIT");
        db.SetPassword(QString::fromUtf8(build::DbPassword));
        db.Close();
    }
    compact(temp);
    publish(temp, folder + "/kelva.mdb");
}

// kelva.mdb cut down to a few rows per family and locality, with everything else as it stands.
void writeSmallDatabase(const QString& folder)
{
    const QString temp = folder + "/kelva_small.mdb.tmp";
    removeFile(temp);
    // The small copy starts from the finished kelva.mdb, so this must run after writeMainDatabase.
    if (!QFile::copy(folder + "/kelva.mdb", temp))
        throw std::runtime_error("cannot write " + temp.toStdString());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temp.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + temp.toStdString());
    }
    try {
        datagen::trimToSmall(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    // Closed before compact reopens the file.
    sqlite3_close(db);
    compact(temp);
    publish(temp, folder + "/kelva_small.mdb");
}

void writeTemplate(const QString& folder, const QString& name)
{
    const QString temp = folder + "/" + name + ".tmp";
    removeFile(temp);
    {
        dao::Database db = dao::CreateDatabase(temp);
        // A template gets its schema only; no rows are written into it.
        db::createTemplate(db, name);
        db.Close();
    }
    compact(temp);
    publish(temp, folder + "/" + name);
}

// The disclaimer with CR LF line ends, whatever the source has.
void writeDisclaimer(const QString& source, const QString& folder)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + source.toStdString());
    QByteArray text = in.readAll();
    // Existing CR LF pairs are first made LF so the next step cannot double them: "a\r\nb\n"
    // becomes "a\nb\n" and then "a\r\nb\r\n".
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    QFile out(folder + "/kvdis.txt");
    // A short write counts as a failure just as a failed open does.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        throw std::runtime_error("cannot write kvdis.txt");
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder, disclaimer;
    std::uint64_t seed = DefaultSeed;
    // Arguments are read in pairs. A flag with no value after it is ignored, and an unknown flag
    // is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--out"))
            folder = QString::fromLocal8Bit(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--disclaimer"))
            disclaimer = QString::fromLocal8Bit(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = std::stoull(argv[i + 1]);
    }
    // Exit code 2 means bad usage; 1 means a failure while writing.
    if (folder.isEmpty() || disclaimer.isEmpty()) {
        std::fprintf(stderr, "usage: kelva_datagen --out <folder> --disclaimer <kvdis.txt> [--seed <n>]\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        QDir().mkpath(folder);
        writeMainDatabase(folder, seed);
        writeSmallDatabase(folder);
        // The three templates are each written and published on their own.
        for (const char* name : {"export.mdb", "backup.mdb", "backupAllSess.mdb"})
            writeTemplate(folder, QString::fromLatin1(name));
        writeDisclaimer(disclaimer, folder);
        std::printf("kelva_datagen: kelva.mdb %.1f MiB in %.2f s\n",
                    double(QFileInfo(folder + "/kelva.mdb").size()) / (1024.0 * 1024.0),
                    double(timer.elapsed()) / 1000.0);
    } catch (const dao::Error& e) {
        // dao::Error carries its text in description.
        std::fprintf(stderr, "kelva_datagen: %s\n", e.description.toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelva_datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}

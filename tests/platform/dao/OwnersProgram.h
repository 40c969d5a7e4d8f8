#pragma once

#include <QFile>
#include <QString>
#include <sqlite3.h>

// The program that owns and writes a file the clerk reads: SQLite as any program uses it, with none of the
// layer's care.

// SQL run on the file by its owner's program; SQLite's message when it fails, empty where all succeeded.
inline QString ownerRuns(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    const QString said = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return said;
}

// The file opened by its owner's program to write it, waiting up to 5 seconds where another holds its lock.
inline sqlite3* ownerOpens(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

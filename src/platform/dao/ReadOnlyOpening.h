#pragma once

// The read-only opening of a database file: not part of the public API.
//
// Reading changes nothing: no write, no journal mode, no file left beside it, and a file on a read-only disk or
// without write permission opens too. A reading connection reads the changes the -wal holds, looked for beside
// the real file whatever link reached it. One opened while this program does not write the file reads one
// state of it from its opening to its close: it holds a read transaction for its whole life. A writer in
// another process meanwhile waits (rollback journal) or writes past it (WAL); the reader sees neither half of
// it. One opened beside this program's writer sees what that writes, statement by statement.

#include "Error.h"

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace dao {

struct Connection;

// The file as an SQLite URI: its path with every character a URI gives a meaning to escaped.
QByteArray fileUri(const QString& path, const char* query);

// The journal mode the file's header records: true for WAL, whatever the journal files beside it.
bool walHeader(sqlite3* db);

// Opens c.path only to read it (c.db; c.realPath, c.immutable and c.madeWal set). `writerOpen`: this program
// has the file open for writing.
void openReader(Connection& c, bool writerOpen);

// Starts the read transaction that a reading connection holds until it closes. A file that is no database,
// one whose pending changes cannot be read where it is, and one that another program keeps locked are refused
// with their cause.
void beginSnapshot(Connection& c);

// After the reading connection closed: the -wal and -shm that its reading made beside the file are removed
// again, unless another connection uses them or they hold changes.
void removeMadeJournals(const Connection& c);

// A WAL file whose -wal holds changes, where SQLite cannot make the -shm it needs to read them.
Error unreadableChanges(const QString& path);

}  // namespace dao

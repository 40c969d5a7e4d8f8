#pragma once

// The read-only opening of a database file: not part of the public API.
//
// Reading changes nothing: no write, no journal mode, no file left beside it, and a file on a read-only disk or
// without write permission opens too. A reading connection reads the changes the -wal holds, looked for beside
// the real file whatever link reached it.
//
// A reader holds no read transaction between the layer's calls: one call (a query's rows, a table's definition)
// reads one state of the file, and a command that reads several times holds one state with a transaction on the
// reader, which ends with the command. A window that keeps a reader or its rows keeps no lock and no snapshot,
// so another program's writes neither wait for it nor grow its -wal. Meanwhile a writer in another process waits
// (rollback journal) or writes past the state read (WAL). A reading makes no file beside the file where the
// file's writers could not use it (another user's file, one the clerk may not write) or where its folder takes
// none: a WAL file whose -wal or -shm is missing, or is one the clerk may not read, is then read from a private
// copy in the temporary folder instead, whoever may write its folder: the state it had when it was opened, which
// goes with the reader. A file that its writer turns to WAL while a reader of it is open is read so from the
// reader's next call on.

#include "Error.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

struct sqlite3;

namespace dao {

struct Connection;

// The file as an SQLite URI: its path with every character a URI gives a meaning to escaped.
QByteArray fileUri(const QString& path, const char* query);

// The journal mode the file's header records: true for WAL, whatever the journal files beside it.
bool walHeader(sqlite3* db);

// Opens c.path only to read it (c.db; c.realPath, c.wal, c.immutable, c.madeWal and c.madeShm set), and reads
// it once: a file that cannot be read is refused here with its cause.
void openReader(Connection& c);

// Begins a read transaction on the reader and reads, so that the state read is fixed from now on; a failure
// names the file and its cause. A reader in no transaction whose file has become a WAL file it cannot read where
// it is, is opened again first, as a WAL file's reading is.
void beginRead(Connection& c);

// One state of the file for one call of the layer on a reader that is in no transaction; nothing otherwise.
class ReadScope {
public:
    explicit ReadScope(Connection& c);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    Connection& c;
    bool held = false;
};

// SQLite's failure `code` on a reader's connection as the clerk reads it, naming the file and its cause; none
// for a connection that is no reader or a failure the layer words alike for every file.
std::optional<Error> readerFailure(sqlite3* db, int code);

// Before the reading connection closes.
void forgetReader(sqlite3* db);

// After the reading connection closed: the -wal and -shm that its reading made beside the file are removed
// again, unless another connection uses them or the -wal holds changes.
void removeMadeJournals(const Connection& c);

// A reading that could not get the memory it needs: the file and the cause.
Error outOfMemory(const QString& path);

// Runs `step` after each part of a private copy is taken, while the file's shared lock is held; an empty one
// runs nothing. Tests make another program open the file in the middle of a copy with it.
void setPrivateCopyStep(std::function<void()> step);

// Runs `step` each time an opening meets the file's -wal and -shm between two states of another program and
// reads it again; an empty one runs nothing. Tests make the other program go on with it.
void setReadAgainStep(std::function<void()> step);

// A WAL file whose -wal holds changes, where SQLite cannot make the -shm it needs to read them.
Error unreadableChanges(const QString& path);

}  // namespace dao

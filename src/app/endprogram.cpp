#include "app/endprogram.h"

#include "app/globals.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/guarded.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <sqlite3.h>

namespace {
bool ended = false;
int exitCode = 0;
std::function<void()> atEnd;
}  // namespace

void EndProgram(int code)
{
    if (ended)
        return;
    ended = true;
    exitCode = code;
    if (atEnd)
        atEnd();
    // Only running event loops are told; with none running (the start-up before the main loop) the caller
    // sees programEnded(), and no later loop is left to return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
}

void setAtProgramEnd(std::function<void()> action)
{
    atEnd = std::move(action);
}

bool programEnded()
{
    return ended;
}

int programExitCode()
{
    return exitCode;
}

void resetProgramEnded()
{
    ended = false;
    exitCode = 0;
}

void CloseProgramFiles()
{
    platform::forms().discardAll();
    // Windows unloaded during the run that still wait for their deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (dao::Database* db : {&g().MainDb, &g().AuxDb}) {
        if (sqlite3* handle = db->isOpen() ? db->handle() : nullptr) {
            // Back to a rollback journal: the write-ahead log goes into the file and is removed, even when a
            // handle somewhere still keeps the connection open.
            sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            sqlite3_exec(handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        }
        *db = dao::Database();
    }
}

void endProgramOnUnhandledError()
{
    platform::setUnhandledErrorHandler([] { EndProgram(1); });
}

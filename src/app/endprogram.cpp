#include "app/endprogram.h"

#include "app/globals.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/guarded.h"
#include "platform/seam/QtSeam.h"
#include "platform/seam/Seam.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
bool ended = false;
int exitCode = 0;
std::function<void()> atEnd;
// The files of the run are open and no CloseProgramFiles has run since closeProgramFilesAtExit.
bool filesOpenAtExit = false;
std::thread::id programThread;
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

bool programEnded() noexcept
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

namespace {

// The main database's write-ahead log written back into the file.
void checkpointDatabases()
{
    for (dao::Database* db : {&g().MainDb, &g().AuxDb})
        if (sqlite3* handle = db->isOpen() ? db->handle() : nullptr)
            sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

// The main database's journal written back into it, and the program's databases let go of.
void closeDatabases()
{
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

}  // namespace

void CloseProgramFiles()
{
    filesOpenAtExit = false;
    // The run's last clean-up: each part is done whatever the one before it met (a run short of memory).
    // Windows that go without their unload (the run ended inside a modal wait) still write what was typed.
    platform::cleanUp([] { platform::forms().writeEveryWindowsBound(); });
    // What was written is in the database file itself before the windows go: taking them down runs the toolkit's
    // code, which a failure inside it may have left unable to finish.
    platform::cleanUp([] { checkpointDatabases(); });
    platform::cleanUp([] { platform::forms().discardAll(); });
    // Windows unloaded during the run that still wait for their deferred delete.
    platform::cleanUp([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
    platform::cleanUp([] { closeDatabases(); });
}

namespace {

void closeFilesAsTheProcessEnds()
{
    // The windows and the database belong to the program's thread; an exit() of another thread leaves them.
    if (!filesOpenAtExit || std::this_thread::get_id() != programThread)
        return;
    filesOpenAtExit = false;
    platform::setNoWindowsLeft(true);
    // The windows stay as they are: taking them down needs what the ending process has let go of already (the
    // display, the fonts).
    platform::cleanUp([] { platform::forms().writeEveryWindowsBound(); });
    platform::cleanUp([] { closeDatabases(); });
}

}  // namespace

void closeProgramFilesAtExit()
{
    // An exit handler runs after whatever was made later than its registration has gone: what the closing uses is
    // made now, and the handler is registered again once the run is under way, when the start-up has made what the
    // windows use (their fonts among it). It runs once.
    g();
    platform::forms();
    platform::seam();
    programThread = std::this_thread::get_id();
    filesOpenAtExit = true;
    static const bool registered = std::atexit(closeFilesAsTheProcessEnds) == 0;
    (void)registered;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        static const bool again = std::atexit(closeFilesAsTheProcessEnds) == 0;
        (void)again;
    });
}

void endProgramOnUnhandledError()
{
    platform::setUnhandledErrorHandler([] { EndProgram(1); });
}

namespace {

// The signal handler's end of the pair and the event loop's.
int signalWriteEnd = -1;
int signalReadEnd = -1;

// Runs in the signal handler: only writes a byte, which wakes the event loop.
void noteEndSignal(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

void endOnSignal()
{
    char bytes[16];
    while (::read(signalReadEnd, bytes, sizeof bytes) > 0) {
    }
    if (programEnded())
        return;
    if (platform::eventLoopAtRest())
        if (platform::Form* main = platform::forms().mainForm())
            platform::forms().Unload(*main, vbAppWindows);
    if (!programEnded())
        EndProgram(0);
}

}  // namespace

void endProgramOnSignals()
{
    int ends[2];
    if (signalWriteEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    signalReadEnd = ends[0];
    signalWriteEnd = ends[1];
    auto* notifier = new QSocketNotifier(signalReadEnd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [] { platform::fromToolkit([&] { endOnSignal(); }); });
    struct sigaction action = {};
    action.sa_handler = noteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signalNumber, &action, nullptr);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager& manager) {
            platform::fromToolkit([&] {
                // Asked first, so that the desktop lets a refused write be told before it goes on.
                manager.allowsInteraction();
                writeAtSessionEnd();
            });
        });
}

void writeAtSessionEnd()
{
    platform::forms().writeEveryWindowsBound();
}

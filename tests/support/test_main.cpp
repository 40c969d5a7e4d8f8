#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Every database a test opens lives in a temporary folder: its commits need not wait for the disk. The
// flushes were most of the time of a test that prepares a program folder and starts the program on it;
// no test checks what a flush does.
int commitWithoutFlush(sqlite3* db, char**, const sqlite3_api_routines*)
{
    // A connection that only reads commits nothing, and the pragma would read the file before its opener chose
    // how (a WAL file's reader makes the files beside it).
    if (sqlite3_db_readonly(db, "main") == 1)
        return SQLITE_OK;
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    return SQLITE_OK;  // a file that is no database is the opener's to report
}

}  // namespace

// Every test binary shares one QApplication. Test discovery runs the binary at build time,
// outside ctest's environment, so the offscreen platform is the default here too.
int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // No test sees the printers of the machine it runs on, nor sends them a job: the print server is one that is
    // not there (or the one a test run names, or the one a test starts: PrintServer.h), and no printer is named as
    // the default.
    const char* server = std::getenv("KELVA_TEST_CUPS_SERVER");
    setenv("CUPS_SERVER", server ? server : "/nonexistent/kelva-tests/cups.sock", 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    // Each test process keeps Qt's own settings apart, from the user's and from every other test process running
    // beside it: a file dialog starts in the folder that the last one closed left in those settings, and a test
    // that watches its folder would see the dialog of another test list it.
    QTemporaryDir settings;
    if (settings.isValid())
        setenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()).constData(), 1);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(commitWithoutFlush));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

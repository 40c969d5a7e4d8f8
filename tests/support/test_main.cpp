#include "support/MountedDisk.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sqlite3.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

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

bool writeProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// A test process of a user who is not root takes a user and a mount namespace of its own, where the kernel gives
// one: there it may mount the small disks of the tests (support/MountedDisk.h), seen by it and its children alone
// and gone with it. It is still its user with its group, and keeps no right but the mount's: file modes and owners
// stop it as they stop a clerk (no overriding of modes, no change of owners, no other user taken). The namespace
// can only be taken while the process has one thread, before Qt starts any. Says why none was taken, empty when
// one was (or as root, who may mount already).
std::string takeMountNamespace()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0)
        return {};
    const auto failed = [](const char* step) { return std::string(step) + ": " + std::strerror(errno); };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return failed("the kernel gives the test process no user and mount namespace of its own");
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
        !writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
        return failed("the test process's namespace cannot keep its user");
    // Every right but the mount's is given up, for this process and whatever it starts.
    int last = CAP_LAST_CAP;
    if (QFile file(QStringLiteral("/proc/sys/kernel/cap_last_cap")); file.open(QIODevice::ReadOnly))
        last = file.readAll().trimmed().toInt();
    for (int cap = 0; cap <= last; ++cap)
        if (cap != CAP_SYS_ADMIN && ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
            return failed("the test process cannot give up its rights");
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective = CAP_TO_MASK(CAP_SYS_ADMIN);
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].permitted = CAP_TO_MASK(CAP_SYS_ADMIN);
    if (::syscall(SYS_capset, &header, data) != 0)
        return failed("the test process cannot give up its rights");
    return {};
}

// Where the run names a file (KELVA_SKIP_LOG), every case that ends skipped adds a line to it: the case and why,
// with the lack it was counted under (Skip.h), so that a run lists what it skipped. A look asked for by hand that
// the run did not ask for is no skip of the run's: its line begins "by hand: ", and the run lists it apart. Lines
// of suites running side by side are each one append.
class SkipLog : public ::testing::EmptyTestEventListener {
public:
    explicit SkipLog(std::string path) : path_(std::move(path)) {}

    void OnTestStart(const ::testing::TestInfo&) override { skipping::skippedFor().reset(); }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const ::testing::TestResult* result = test.result();
        if (!result || !result->Skipped())
            return;
        std::string why;
        for (int i = 0; i < result->total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result->GetTestPartResult(i);
            if (part.type() == ::testing::TestPartResult::kSkip && part.message() && *part.message())
                why += (why.empty() ? "" : "; ") + std::string(part.message());
        }
        for (char& c : why)
            if (c == '\n' || c == '\r')
                c = ' ';
        const std::optional<Lack> lack = skipping::skippedFor();
        if (!lack)
            why += " [counted under no lack: skipped by the case itself]";
        const std::string line = std::string(lack == Lack::ByHand ? "by hand: " : "") + test.test_suite_name() + "." +
                                 test.name() + ": " + (why.empty() ? std::string("(no reason given)") : why) + "\n";
        const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return;
        if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
            std::fprintf(stderr, "the skip of %s.%s could not be noted in %s\n", test.test_suite_name(), test.name(),
                         path_.c_str());
        ::close(fd);
    }

private:
    std::string path_;
};

}  // namespace

// Every test binary shares one QApplication. Test discovery runs the binary at build time,
// outside ctest's environment, so the offscreen platform is the default here too.
int main(int argc, char** argv)
{
    const std::string noNamespace = takeMountNamespace();
    if (!noNamespace.empty())
        MountedDisk::setRefusal(QString::fromLocal8Bit(noNamespace.c_str()));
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
    // And its own runtime and cache folders: Qt would make the runtime folder in the temporary folder and leave it
    // there, and the font cache would be written in the user's home.
    QTemporaryDir runtime;
    if (runtime.isValid())
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()).constData(), 1);
    QTemporaryDir cache;
    if (cache.isValid())
        setenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()).constData(), 1);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(commitWithoutFlush));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* skipLog = std::getenv("KELVA_SKIP_LOG"); skipLog && *skipLog)
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipLog(skipLog));
    return RUN_ALL_TESTS();
}

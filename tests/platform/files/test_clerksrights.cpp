#include "support/MountedDisk.h"
#include "support/OtherUser.h"
#include "support/Skip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The rights the test process has beyond a clerk's (/proc/self/status), as a mask of capabilities.
quint64 effectiveRights()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return ~quint64(0);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return ~quint64(0);
}

bool inGroup(gid_t group)
{
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    return group == ::getegid() || std::find(groups, groups + std::max(n, 0), group) != groups + std::max(n, 0);
}

// A test run by a user who is not root is stopped by file modes and owners as a clerk is, though in the namespace
// of its own (support/test_main.cpp) it may mount its small disks: it keeps no right but the mount's, may not
// write in a folder of mode 0555 nor read a private file of another user, nor give a file to another user or take
// one.
TEST(TestProcess, IsStoppedAsAClerkIs)
{
    if (::geteuid() == 0)
        SKIP_FOR(Lack::NotRoot, "root is stopped by no file mode");
    constexpr quint64 kMount = quint64(1) << 21;  // CAP_SYS_ADMIN
    EXPECT_EQ(effectiveRights() & ~kMount, 0u);

    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.filePath("locked"));
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const int fd = ::open((folder + "/new.csv").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const int why = errno;
    if (fd >= 0)
        ::close(fd);
    ::chmod(folder.constData(), 0755);
    EXPECT_LT(fd, 0) << "a file was made in a folder of mode 0555";
    EXPECT_EQ(why, EACCES);

    const QByteArray own = QFile::encodeName(dir.filePath("fees.csv"));
    QFile(dir.filePath("fees.csv")).open(QIODevice::WriteOnly);
    EXPECT_NE(::chown(own.constData(), 61234, static_cast<gid_t>(-1)), 0) << "a file was given to another user";
    EXPECT_FALSE(whyNoOtherUser().isEmpty()) << "another user was taken";

    // Files of the system's own that no user but their owner and group may read, where the machine has one.
    int tried = 0;
    for (const char* path : {"/etc/shadow", "/etc/gshadow", "/root"}) {
        struct stat st {};
        if (::stat(path, &st) != 0 || st.st_uid == ::geteuid() || (st.st_mode & S_IROTH) ||
            ((st.st_mode & S_IRGRP) && inGroup(st.st_gid)))
            continue;
        ++tried;
        const int opened = ::open(path, O_RDONLY);
        EXPECT_LT(opened, 0) << path << " was read";
        if (opened >= 0)
            ::close(opened);
    }
    if (tried == 0)
        SKIP_FOR(Lack::Means, "no private file of another user on this machine (/etc/shadow, /etc/gshadow, /root)");
}

// Where the kernel gives the test process a namespace of its own, a user who is not root mounts the small disks
// of the tests (a tmpfs) and writes there; where it does not, the reason comes with the refused mount.
TEST(TestProcess, MountsItsSmallDisks)
{
    class Small : public MountedDisk {
    public:
        Small() { mountTmpfs("size=1m"); }
    };
    Small disk;
    REQUIRE_MOUNTED(disk);
    QFile file(disk.file("fees.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write("99213,1\r\n"), 9);
}

}  // namespace

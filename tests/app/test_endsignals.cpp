#include "support/SampleDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

// The built program, run as its own process on a program folder of its own, ended by the signals a logout, a
// hang-up or Ctrl+C send: it ends through its normal end, and the database is left without a journal beside it.

namespace {

// The state letter and the CPU time (user and system ticks, every thread) of a process.
struct ProcStat {
    char state = 0;
    long long ticks = 0;
};

std::optional<ProcStat> procStat(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return ProcStat{fields[0].isEmpty() ? '?' : fields[0][0], fields[11].toLongLong() + fields[12].toLongLong()};
}

// Up: the main database is open and the program sleeps in its event loop (no CPU time for a while).
bool waitUntilUp(QProcess& p, const QString& wal)
{
    QElapsedTimer timer;
    timer.start();
    long long last = -1;
    int quiet = 0;
    while (timer.elapsed() < 60000 && p.state() == QProcess::Running) {
        QThread::msleep(100);
        if (!QFile::exists(wal))
            continue;
        const std::optional<ProcStat> now = procStat(p.processId());
        if (!now)
            return false;
        quiet = now->state == 'S' && now->ticks == last ? quiet + 1 : 0;
        if (quiet >= 3)
            return true;
        last = now->ticks;
    }
    return false;
}

struct SignalCase {
    const char* name;
    int signal;
    bool prepared;  // on a finished first run, so it reaches the main window; otherwise the agreement waits
};

class EndOnSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndOnSignalTest, EndsNormallyWithNoJournalLeft)
{
    const SignalCase& c = GetParam();
    testsupport::ProgramFolder folder(testsupport::SampleSize::Small);
    if (c.prepared) {
        dao::Database db = dao::OpenDatabase(folder.mainDb(), testsupport::programConnect());
        testsupport::makeFirstSession(db);
        db.Execute(QStringLiteral("UPDATE PARMS_CL SET SHOW_DISC = 0, EXPMSG = 2"));
        db.Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = -1"));
    }
    // The program folder is the executable's own.
    const QString program = folder.file(QStringLiteral("kelva"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVA_PROGRAM_DIR "/kelva"), program));
    const QString wal = folder.mainDb() + QStringLiteral("-wal");
    const QString shm = folder.mainDb() + QStringLiteral("-shm");
    ASSERT_FALSE(QFile::exists(wal));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitUntilUp(p, wal)) << "state " << p.state();
    ASSERT_TRUE(QFile::exists(shm));

    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), c.signal), 0);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        FAIL() << "still running after the signal";
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(wal));
    EXPECT_FALSE(QFile::exists(shm));
    EXPECT_FALSE(QFile::exists(folder.mainDb() + QStringLiteral("-journal")));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndOnSignalTest,
                         ::testing::Values(SignalCase{"Term", SIGTERM, true}, SignalCase{"Hangup", SIGHUP, true},
                                           SignalCase{"Interrupt", SIGINT, true},
                                           SignalCase{"TermAtTheAgreement", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

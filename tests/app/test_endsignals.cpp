#include "support/SampleDb.h"
#include "support/StartedProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

// The built program, run as its own process on a program folder of its own, ended by the signals a logout, a
// hang-up or Ctrl+C send: it ends through its normal end, and the database is left without a journal beside it.
// Ended by its display going away, it keeps what the clerk typed and closes the database too.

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

// At rest: the main database is open and the program sleeps in its event loop (no CPU time for a while).
bool waitUntilAtRest(QProcess& p, const QString& wal)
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
    ASSERT_TRUE(waitUntilAtRest(p, wal)) << "state " << p.state();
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

// ---- The display gone

// An X server of the test's own, on a free display.
class XServer {
public:
    XServer()
    {
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(20000))
            number += server_.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // The server ends, as a desktop session stops its own or a remote display drops.
    void stop()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    QString display;  // ":<n>"; empty when the server did not come up

private:
    QProcess server_;
};

// xdotool run on the display: what it printed.
QString xdotool(const QString& display, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

struct DisplayGoneCase {
    const char* name;
    bool refused;  // the session table refuses the note
};

class DisplayGoneTest : public StartedProgram, public ::testing::WithParamInterface<DisplayGoneCase> {
protected:
    // The main window's place, kept as the program keeps it: the same on this test's screen and on the X server.
    static void placeMainWindow(dao::Database& d)
    {
        const QString column = QLatin1String(frmMain::kPlacementColumn);
        bool present = false;
        for (const dao::FieldDef& f : d.tableDef(QStringLiteral("PARMS_CL")).fields)
            present = present || f.name.compare(column, Qt::CaseInsensitive) == 0;
        if (!present)
            d.Execute(QStringLiteral("ALTER TABLE PARMS_CL ADD COLUMN %1 TEXT(50)").arg(column));
        d.Execute(QStringLiteral("UPDATE PARMS_CL SET %1 = '0,0,780,560,0'").arg(column));
    }
    // A spot inside the Notes box of the main window so placed, relative to the window, as the program started in
    // this process lays it out.
    QPoint notesBoxSpot()
    {
        withFirstSession();
        dao::Database d = db();
        placeMainWindow(d);
        d.Close();
        frmMain& w = startShown();
        EXPECT_TRUE(w.txt(1)->isVisible() && w.txt(1)->isEnabled());
        return w.txt(1)->mapTo(&w, QPoint(20, 10));
    }
};

TEST_P(DisplayGoneTest, TypedNoteIsWrittenAndTheDatabaseClosed)
{
    const DisplayGoneCase& c = GetParam();
    const QPoint spot = notesBoxSpot();
    testsupport::ProgramFolder running(testsupport::SampleSize::Small);
    QString table;
    {
        dao::Database d = dao::OpenDatabase(running.mainDb(), testsupport::programConnect());
        table = testsupport::makeFirstSession(d).table;
        d.Execute(QStringLiteral("UPDATE PARMS_CL SET SHOW_DISC = 0, EXPMSG = 2"));
        d.Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = -1"));
        placeMainWindow(d);
        if (c.refused)
            d.Execute(QStringLiteral("CREATE TRIGGER notes_refused BEFORE UPDATE OF NOTES ON %1 BEGIN SELECT "
                                     "RAISE(ABORT, 'The notes cannot be written now.'); END")
                          .arg(table));
    }
    const QString program = running.file(QStringLiteral("kelva"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVA_PROGRAM_DIR "/kelva"), program));
    const QString wal = running.mainDb() + QStringLiteral("-wal");
    const QString shm = running.mainDb() + QStringLiteral("-shm");

    XServer x;
    ASSERT_FALSE(x.display.isEmpty()) << "no X server";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(running.path());
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitUntilAtRest(p, wal)) << "state " << p.state();

    // The clerk clicks into the Notes box and types a note, and does not move to another row.
    const QString window =
        xdotool(x.display, {"search", "--onlyvisible", "--name", "KELVA Morvex"}).section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no main window on the display";
    const QString note = QStringLiteral("Called payer, call back Friday");
    xdotool(x.display,
            {"mousemove", "--window", window, QString::number(spot.x()), QString::number(spot.y()), "click", "1"});
    xdotool(x.display, {"type", "--delay", "20", note});
    ASSERT_TRUE(waitUntilAtRest(p, wal));

    x.stop();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        FAIL() << "still running after its display went";
    }
    const QString told = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(told.contains(QLatin1String("X11 connection broke"))) << qPrintable(told);
    EXPECT_EQ(told.contains(QLatin1String("The notes cannot be written now.")), c.refused) << qPrintable(told);
    EXPECT_FALSE(QFile::exists(wal));
    EXPECT_FALSE(QFile::exists(shm));
    EXPECT_FALSE(QFile::exists(running.mainDb() + QStringLiteral("-journal")));
    dao::Database d = dao::OpenDatabase(running.mainDb(), testsupport::programConnect());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOTES = ?").arg(table), {note}).toLongLong(),
              c.refused ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Notes, DisplayGoneTest,
                         ::testing::Values(DisplayGoneCase{"Written", false}, DisplayGoneCase{"Refused", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

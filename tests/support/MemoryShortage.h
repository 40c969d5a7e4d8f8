#pragma once

#include "support/MemoryLimit.h"
#include "support/OtherUser.h"

#include "app/endprogram.h"
#include "platform/forms/guarded.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace shortage {

// Where a try that crashes writes its frames, set in the child before the step.
inline char crashFile[512];

// A crash of the try: its frames are written down, and the try ends by the signal as it would have.
inline void noteCrash(int signalNumber)
{
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    const int fd = ::open(crashFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::backtrace_symbols_fd(frames, n, fd);
        ::close(fd);
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// The functions of the test program itself among `frames` (as backtrace_symbols_fd writes them), the innermost
// eight by name: a frame of the program, which exports no names, reads "program(+0xoffset)[address]", and
// addr2line names it. Empty where none could be named.
inline QStringList programFunctions(const QList<QByteArray>& frames)
{
    QString program;
    QStringList offsets;
    for (const QByteArray& frame : frames) {
        const qsizetype open = frame.indexOf("(+0x");
        const qsizetype close = frame.indexOf(')', open);
        if (open <= 0 || close < 0 || frame.left(open).contains(".so"))
            continue;
        program = QString::fromLocal8Bit(frame.left(open));
        // A return address: the call is the byte before it.
        const qulonglong offset = frame.mid(open + 2, close - open - 2).toULongLong(nullptr, 16);
        offsets << QStringLiteral("0x%1").arg(offset - 1, 0, 16);
    }
    if (offsets.isEmpty())
        return {};
    QProcess addr2line;
    addr2line.start(QStringLiteral("addr2line"),
                    QStringList{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), program} + offsets);
    if (!addr2line.waitForFinished(30000) || addr2line.exitCode() != 0)
        return {};
    QStringList names;
    const QStringList lines = QString::fromLocal8Bit(addr2line.readAllStandardOutput()).split(QLatin1Char('\n'));
    // A function's name, then its file and line.
    for (qsizetype i = 0; i + 1 < lines.size() && names.size() < 8; i += 2)
        if (lines[i] != QLatin1String("??"))
            names << lines[i];
    return names;
}

// Whose a crash was, by its frames: the first one outside the C library and the test's own handler is the
// toolkit's (a Qt library) or the program's. A crash of the toolkit's names the program's functions it happened
// under, innermost first ("the toolkit's own crash under f < g < ..."; "... under no named function" where
// they cannot be named).
inline QString whoseCrash(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no frames");
    const QList<QByteArray> frames = f.readAll().split('\n');
    // The first two are the handler's and the signal's return.
    for (qsizetype i = 2; i < frames.size(); ++i) {
        if (frames[i].contains("libc.so"))
            continue;
        if (frames[i].contains("libQt6")) {
            const QStringList under = programFunctions(frames.mid(i));
            return QStringLiteral("the toolkit's own crash under ") +
                   (under.isEmpty() ? QStringLiteral("no named function") : under.join(QStringLiteral(" < ")));
        }
        return QStringLiteral("a crash in ") + QString::fromUtf8(frames[i]);
    }
    return QStringLiteral("no frames");
}

}  // namespace shortage

// What a step says with too little memory, room by room. Each try runs in a child process of its own: `step`
// with `room` bytes more than the process holds (MemoryLimit), from no room up by `stride`, until a try says
// `through` (the step done) or `upTo` is passed. `said` runs after the step, the limit gone, and tells what the
// clerk was shown and what the step left; a try in which the program's unhandled-error handler ran (which ends
// the program) says "[program ended]" in front. A try that crashes says whose the crash was: "the toolkit's own
// crash under" the program's functions that called into it where it happened inside Qt (its PDF engine ending a
// document with no memory left, say), else the program's frame it happened in.
struct ShortageSweep {
    QMap<QString, QStringList> rooms;  // what a try said -> the rooms (KB) it said it at
    bool through = false;              // the last try went through
};

inline ShortageSweep sweepShortage(const std::function<void()>& step, const std::function<QString()>& said,
                                   const QString& through, rlim_t upTo, rlim_t stride)
{
    ShortageSweep sweep;
    QTemporaryDir crashes;
    for (rlim_t room = 0; room <= upTo && !sweep.through; room += stride) {
        const QString crashFile = crashes.filePath(QString::number(room));
        QString outcome = inChild([&] {
            std::snprintf(shortage::crashFile, sizeof shortage::crashFile, "%s",
                          QFile::encodeName(crashFile).constData());
            // The first walk of the frames loads what it needs: done here, while there is memory for it.
            void* frames[4];
            ::backtrace(frames, 4);
            ::signal(SIGSEGV, shortage::noteCrash);
            ::signal(SIGABRT, shortage::noteCrash);
            bool ended = false;
            platform::setUnhandledErrorHandler([&] {
                ended = true;
                EndProgram(1);
            });
            {
                const MemoryLimit limit(room);
                platform::guarded(step);
            }
            return (ended ? QStringLiteral("[program ended] ") : QString()) + said();
        });
        if (outcome.startsWith(QLatin1String("the child ended by signal")))
            outcome += QStringLiteral(": ") + shortage::whoseCrash(crashFile);
        sweep.rooms[outcome] << QString::number(room >> 10);
        sweep.through = outcome == through;
    }
    return sweep;
}

// The sweep as a readable list, for a failing expectation.
inline std::string describe(const ShortageSweep& sweep)
{
    QStringList lines;
    for (auto it = sweep.rooms.cbegin(); it != sweep.rooms.cend(); ++it) {
        const QStringList& rooms = it.value();
        const QString at =
            rooms.size() <= 6
                ? rooms.join(QLatin1Char(','))
                : QStringLiteral("%1 rooms from %2 to %3").arg(rooms.size()).arg(rooms.first(), rooms.last());
        lines << QStringLiteral("%1 (at %2 KB)").arg(it.key(), at);
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

#pragma once

#include "support/MemoryLimit.h"
#include "support/OtherUser.h"

#include "app/endprogram.h"
#include "platform/forms/guarded.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

// What a step says with too little memory, room by room. Each try runs in a child process of its own: `step`
// with `room` bytes more than the process holds (MemoryLimit), from no room up by `stride`, until a try says
// `through` (the step done) or `upTo` is passed. `said` runs after the step, the limit gone, and tells what the
// clerk was shown and what the step left; a try in which the program's unhandled-error handler ran (which ends
// the program) says "[program ended]" in front.
struct ShortageSweep {
    QMap<QString, QStringList> rooms;  // what a try said -> the rooms (KB) it said it at
    bool through = false;              // the last try went through
};

inline ShortageSweep sweepShortage(const std::function<void()>& step, const std::function<QString()>& said,
                                   const QString& through, rlim_t upTo, rlim_t stride)
{
    ShortageSweep sweep;
    for (rlim_t room = 0; room <= upTo && !sweep.through; room += stride) {
        const QString outcome = inChild([&] {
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
        sweep.rooms[outcome] << QString::number(room >> 10);
        sweep.through = outcome == through;
    }
    return sweep;
}

// The sweep as a readable list, for a failing expectation.
inline std::string describe(const ShortageSweep& sweep)
{
    QStringList lines;
    for (auto it = sweep.rooms.cbegin(); it != sweep.rooms.cend(); ++it)
        lines << QStringLiteral("%1 (at %2 KB)").arg(it.key(), it.value().join(QLatin1Char(',')));
    return lines.join(QLatin1Char('\n')).toStdString();
}

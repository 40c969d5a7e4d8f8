/*
 * Makes and clears away per-process private folders in the temporary folder. makePrivateFolder
 * names each one after its kind and the making process id, and removeLeftoverPrivateFolders
 * matches that same pattern back, so both take their kind words from kindName and must stay in
 * step.
 */
#include "PrivateFolder.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {

namespace {

QString kindName(PrivateFolderKind kind)
{
    switch (kind) {
    case PrivateFolderKind::Workbook:
        return QStringLiteral("workbook");
    case PrivateFolderKind::Reading:
        return QStringLiteral("reading");
    }
    return {};
}

}  // namespace

std::unique_ptr<QTemporaryDir> makePrivateFolder(PrivateFolderKind kind)
{
    return std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("kelva-%1-%2-XXXXXX").arg(kindName(kind)).arg(qint64(::getpid()))));
}

void removeLeftoverPrivateFolders(const QString& folder)
{
    // The six closing characters stand for the XXXXXX that QTemporaryDir fills in. The id group
    // allows up to ten digits, which are checked against pid_t below.
    static const QRegularExpression made(
        QStringLiteral("^kelva-(?:%1|%2)-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$")
            .arg(kindName(PrivateFolderKind::Workbook), kindName(PrivateFolderKind::Reading)));
    const QDir temporary(folder);
    for (const QString& name : temporary.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = made.match(name);
        if (!m.hasMatch())
            continue;
        // A folder of the clerk's own, not a link; made by a process that runs no more (another user's
        // process answers EPERM, and is running).
        struct stat st {};
        const QString path = temporary.filePath(name);
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        // An id beyond pid_t would wrap in the cast, so it is skipped. Signal 0 only probes, and
        // only ESRCH shows that no such process exists.
        if (pid > std::numeric_limits<pid_t>::max() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QDir(path).removeRecursively();
    }
}

}  // namespace dao

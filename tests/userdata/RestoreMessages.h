/*
 * Builds the exact texts the restore's closing box shows, so tests can compare whole messages. The
 * text is kRestoreComplete, followed by each note after a blank line. Each note names sessions
 * joined by ", " and ends in a period.
 */
#pragma once

#include "platform/dao/Variant.h"

#include <QString>
#include <QStringList>

namespace restoretest {

// The restore's closing message, with the notes that follow it, as the clerk reads them.
inline const QString kRestoreComplete = QStringLiteral("Restore complete. You will need to restart the application.");
inline QString closingWith(const QStringList& notes)
{
    QString text = kRestoreComplete;
    for (const QString& n : notes)
        text += QStringLiteral("\n\n") + n;
    return text;
}
inline QString replacedNote(const QStringList& names)
{
    return QStringLiteral("These sessions were replaced by the backed-up sessions: ") +
           names.join(QStringLiteral(", ")) + QLatin1Char('.');
}
inline QString skippedNote(const QStringList& names)
{
    return QStringLiteral("These sessions were not restored because a session of the same name already exists: ") +
           names.join(QStringLiteral(", ")) + QLatin1Char('.');
}
inline QString defaultLocalityNote(const QStringList& names)
{
    return QStringLiteral(
               "These sessions use the locality of the default settings, because their own locality is "
               "not in this year's Medicare data (choose it with KELVA Settings, Change Locality): ") +
           names.join(QStringLiteral(", ")) + QLatin1Char('.');
}
// The closing message when the backed-up sessions replaced `names`.
inline QString closingReplacing(const QStringList& names)
{
    // With no names the closing is kRestoreComplete alone. {"Mine (now Main)"} gives it plus
    // "\n\nThese sessions were replaced by the backed-up sessions: Mine (now Main)."
    return names.isEmpty() ? kRestoreComplete : closingWith({replacedNote(names)});
}

inline QString shown(const dao::Variant& v)
{
    // Null shows as "<null>", so a null value and an empty string compare different.
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

}  // namespace restoretest

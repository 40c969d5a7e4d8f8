/*
 * Writes the frequency import's error report. start closes any earlier file, empties the new one
 * and writes the heading, and each other member appends one quoted item. Items are dropped
 * silently while no file is open, so calls after a failed start or after close write nothing.
 */
#include "userdata/importlog.h"

#include "platform/dao/Error.h"
#include "platform/jet/codepage.h"

#include <QDir>

namespace userimport {

void ImportLog::start(const QString& path, const QDateTime& now)
{
    // Closing first lets start be called again for a new run on the same object.
    close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw dao::Error(75, QStringLiteral("The error report '%1' cannot be written: %2")
                                 .arg(QDir::toNativeSeparators(path), file_.errorString()));
    item(QStringLiteral("KELVA F1 - F5 Import Error Report for: ") + generalDate(now) + QStringLiteral("\r\n\r\n"));
}

void ImportLog::fileName(const QString& importFile)
{
    item(QStringLiteral("Import file name: ") + importFile + QStringLiteral("\r\n\r\n"));
}

void ImportLog::recordLine(int record)
{
    item(QStringLiteral("Record number :%1 is not numeric").arg(record));
}

void ImportLog::errorLine(const QString& description, int record)
{
    item(QStringLiteral("Error Description :%1. Stopped at record: %2").arg(description).arg(record));
}

void ImportLog::errorAtLine(const QString& description, int line)
{
    item(QStringLiteral("Error Description :%1 Stopped at line %2 of the file.").arg(description).arg(line));
}

void ImportLog::close()
{
    if (file_.isOpen())
        file_.close();
}

QString ImportLog::generalDate(const QDateTime& t)
{
    // The C locale keeps the AM and PM markers in English whatever the system language; 14:05:09
    // shows as "2:05:09 PM".
    return QLocale::c().toString(t, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

void ImportLog::item(const QString& text)
{
    if (!file_.isOpen())
        return;
    file_.write(jet::encode(QLatin1Char('"') + text + QStringLiteral("\"\r\n"), 1252));
    // Flushed per item, so the report on disk holds every item written so far.
    file_.flush();
}

}  // namespace userimport

/*
 * Works with the update server: checks its status file against the installed update date, and
 * downloads the update database. updateServer and connection are process-wide singletons; each
 * operation calls closeConnection, connects afresh, and keeps the session in
 * connection().FtpSession until it is closed. FtpUpdateCheck fetches the status file, reads its
 * first line as a file name followed by a US-style date, and compares that date with
 * installedDate. Before each step it sets strStepMessage so that checkFailed can report the step
 * in progress. FtpUpdateDownload fetches through the proxy into a staged file.
 */
#include "update/updateserver.h"

#include "app/globals.h"
#include "buildsettings.h"
#include "platform/dao/Error.h"
#include "platform/files/filegate.h"
#include "update/updatedb.h"

#include <QFile>
#include <QRegularExpression>
#include <optional>

namespace update {

namespace {

const QString kFailed = QStringLiteral("The update server's status file could not be read.");

// The status check's failure: what its step in progress says, or else the error's own description.
CheckResult checkFailed(const QString& description)
{
    UpdateConnection& c = connection();
    seam().SetMousePointer(vbDefault);
    closeConnection();
    // closeConnection leaves strStepMessage as it is, so the step's text, when set, still decides
    // the message.
    seam().MsgBox(c.strStepMessage.isEmpty() ? description : c.strStepMessage, vbOKOnly);
    return {CheckOutcome::Failed, {}};
}

bool connect(bool useProxy)
{
    const UpdateServer& s = updateServer();
    UpdateConnection& c = connection();
    c.FtpSession = seam().FtpConnect(s.host, s.user, s.password, s.port, useProxy);
    // FtpConnected holds -1 while a session is open and 0 otherwise.
    c.FtpConnected = c.FtpSession ? -1 : 0;
    return c.FtpSession != nullptr;
}

}  // namespace

UpdateServer& updateServer()
{
    // Built once from the build settings and shared by every connect.
    static UpdateServer server{QString::fromUtf8(build::FtpHost), QString::fromUtf8(build::FtpAddress),
                               QString::fromUtf8(build::FtpUser), QString::fromUtf8(build::FtpPassword), 0};
    return server;
}

UpdateConnection& connection()
{
    // One connection state for the whole process, shared by the check and the download.
    static UpdateConnection c;
    return c;
}

void closeConnection()
{
    UpdateConnection& c = connection();
    c.FtpSession.reset();
    c.FtpConnected = 0;
}

QString firstLine(const QByteArray& content)
{
    qsizetype end = content.size();
    // Stops at the first CR or LF; if there is neither, the whole content is the line. The bytes
    // are read as Latin-1.
    for (qsizetype i = 0; i < content.size(); ++i)
        if (content[i] == '\r' || content[i] == '\n') {
            end = i;
            break;
        }
    return QString::fromLatin1(content.left(end));
}

std::optional<QDateTime> parseUsDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;  // the old platform's two-digit window
    // The month comes first, then the day. A day the month lacks, such as day 31 in a 30-day
    // month, makes the date invalid and the text is rejected.
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        int hour = m.captured(4).toInt();
        const QString half = m.captured(7).toUpper();
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13. Without AM or PM the hour is
            // read as 0 to 23, and QTime rejects 24 and above.
            hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
        }
        time = QTime(hour, m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

std::optional<StatusLine> parseStatusLine(const QString& line)
{
    // The name is everything before the first space; the rest must parse as a date, or there is no
    // status.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return std::nullopt;
    const auto date = parseUsDate(line.mid(blank + 1));
    if (!date)
        return std::nullopt;
    return StatusLine{line.left(blank), *date};
}

bool isLater(const QDateTime& offered, const QDateTime& installed)
{
    // An invalid installed date counts as not later, so the check reports UpToDate.
    return offered.isValid() && installed.isValid() && offered > installed;
}

void FtpChangeDirectory(const QString& path)
{
    const QString address = updateServer().address;
    // When the path contains the address, as many leading characters as the address has are
    // dropped; an empty remainder means the root.
    QString folder = !address.isEmpty() && path.contains(address) ? path.mid(address.size()) : path;
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    if (connection().FtpSession)
        connection().FtpSession->SetCurrentDirectory(folder);
}

CheckResult FtpUpdateCheck(const std::function<QDateTime()>& installedDate)
{
    // Every step is trapped: a failure is told as the step in progress says it (checkFailed).
    try {
        UpdateConnection& c = connection();
        seam().SetMousePointer(vbHourglass);
        closeConnection();
        // closeConnection has just set FtpConnected to 0, so a connection is always attempted
        // here.
        if (c.FtpConnected == 0 && !connect(false)) {
            seam().SetMousePointer(vbDefault);
            return {CheckOutcome::NoConnection, {}};
        }

        const QString remote = kRemoteFolder + kStatusFileName;
        const qsizetype slash = remote.lastIndexOf(QLatin1Char('/'));
        // The folder part, with its trailing slash, is entered first, and then only the file name
        // is fetched.
        FtpChangeDirectory(remote.left(slash + 1));
        const QString local = programPath(kStatusFileName);
        const bool fetched = c.FtpSession->GetFile(remote.mid(slash + 1), local, c.FtpTransferType != 1);

        // This text is set before the fetch result is checked, so checkFailed shows it rather than
        // kFailed.
        c.strStepMessage = QStringLiteral(
                               "Cannot perform the update process at this time.  If you continue to receive "
                               "this message please call tech support ") +
                           QString::fromUtf8(build::SupportPhone) + QStringLiteral(".");
        if (!fetched)
            return checkFailed(kFailed);

        c.strStepMessage = QStringLiteral("Can't open date file to determine update status");
        QFile file(local);
        if (!file.open(QIODevice::ReadOnly))
            return checkFailed(file.errorString());
        const QString line = firstLine(file.readAll());
        file.close();

        c.strStepMessage = QStringLiteral("Can't determine update status. Please again try later.");
        CheckResult result{CheckOutcome::NothingOffered, {}};
        // A first line without '.mdb' offers nothing: no date is parsed and installedDate is not
        // called.
        if (line.contains(QLatin1String(".mdb"))) {
            const auto status = parseStatusLine(line);
            if (!status)
                return checkFailed(kFailed);
            QDateTime installed;
            // A failure of installedDate is reported like any failure after this point, under the
            // step message set above.
            try {
                installed = installedDate();
            } catch (...) {
                const dao::Error e = dao::trapped();
                return checkFailed(e.description);
            }
            result.status = *status;
            result.outcome = isLater(status->date, installed) ? CheckOutcome::Offered : CheckOutcome::UpToDate;
        }
        closeConnection();
        // The local copy is removed only on this path, and the result is returned with the
        // connection closed.
        QFile::remove(local);
        seam().SetMousePointer(vbDefault);
        return result;
    } catch (...) {
        const dao::Error e = dao::trapped();
        return checkFailed(e.description);
    }
}

bool FtpUpdateDownload()
{
    closeConnection();
    // The download always goes through the proxy, unlike the status check.
    if (!connect(true))
        return false;
    // Fetched beside the update database and put in its place only when whole: a failed transfer leaves the
    // file already there as it was. The writer gives it what the program keeps beside its database takes.
    std::optional<filegate::Writer> staged;
    try {
        staged.emplace(programPath(kUpdateFileName), filegate::NewFile::KeptByTheProgram);
    } catch (...) {
        dao::trapped();
        closeConnection();
        return false;
    }
    const bool fetched = connection().FtpSession->GetFile(kRemoteFolder + kUpdateFileName, staged->path(), true);
    // The connection is closed whether or not the transfer succeeded, and before the staged file
    // is put in place.
    closeConnection();
    if (!fetched)
        return false;
    try {
        // Only here does the fetched file replace the one beside the program.
        staged->commit();
    } catch (...) {
        dao::trapped();
        return false;
    }
    return true;
}

}  // namespace update

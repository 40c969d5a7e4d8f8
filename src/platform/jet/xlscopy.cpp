#include "platform/jet/xlscopy.h"

#include "platform/dao/PrivateFolder.h"
#include "platform/dao/numbertext.h"
#include "platform/files/filegate.h"
#include "platform/jet/delimited.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

QString workbookCopyPath(const QString& workbookPath)
{
    return workbookPath.left(std::max<qsizetype>(workbookPath.size() - 3, 0)) + QStringLiteral("csv");
}

namespace {

QString cellText(const dao::Variant& v)
{
    switch (v.type()) {
    case dao::Variant::Type::Null:
        return {};
    case dao::Variant::Type::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case dao::Variant::Type::Long:
    case dao::Variant::Type::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) ? dao::plainNumber(d) : QString();
    }
    default:
        return v.toString();
    }
}

}  // namespace

QByteArray delimitedSheet(const Sheet& sheet)
{
    QByteArray out;
    std::vector<TextField> fields(size_t(sheet.columns));
    for (const auto& row : sheet.rows) {
        for (size_t c = 0; c < fields.size(); ++c)
            fields[c].text = c < row.size() ? cellText(row[c]) : QString();
        out += delimitedLine(fields);
    }
    return out;
}

namespace {

// Writes bytes as a new file at path, made here and now with mode (less the umask): never onto a file that is
// there, a link included. False, with the cause in *error, when it is not written whole; a file it made is
// taken away again then.
bool writeNewFile(const QString& path, const QByteArray& bytes, mode_t mode, int* error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    struct stat made {};
    ::fstat(fd, &made);
    std::optional<int> failed = filegate::writeAll(fd, bytes.constData(), std::size_t(bytes.size()));
    if (::close(fd) != 0 && !failed)
        failed = errno;
    if (!failed)
        return true;
    *error = *failed ? *failed : ENOSPC;
    struct stat there {};
    if (::lstat(name.constData(), &there) == 0 && there.st_dev == made.st_dev && there.st_ino == made.st_ino)
        ::unlink(name.constData());
    return false;
}

// The permission bits the copy may have: no more than its workbook's.
mode_t copyMode(const QString& workbookPath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(workbookPath).constData(), &st) != 0)
        return 0600;
    return st.st_mode & 0666;
}

}  // namespace

WorkbookCopy::WorkbookCopy(WorkbookCopy&&) noexcept = default;
WorkbookCopy& WorkbookCopy::operator=(WorkbookCopy&&) noexcept = default;
WorkbookCopy::~WorkbookCopy() = default;

WorkbookCopy saveWorkbookCopy(const QString& workbookPath)
{
    const Workbook book = readWorkbook(workbookPath);
    const QByteArray text = delimitedSheet(book.sheets.at(size_t(book.active)));
    const mode_t mode = copyMode(workbookPath);
    WorkbookCopy copy;
    copy.path_ = workbookCopyPath(workbookPath);
    int error = 0;
    if (writeNewFile(copy.path_, text, mode, &error))
        return copy;
    // The name beside the workbook is taken, or nothing can be written there: a private copy, which goes with
    // the import.
    copy.privateFolder_ = dao::makePrivateFolder(dao::PrivateFolderKind::Workbook);
    if (!copy.privateFolder_->isValid())
        throw dao::writeError(QDir::tempPath(), errno);
    copy.path_ = copy.privateFolder_->filePath(QFileInfo(copy.path_).fileName());
    if (!writeNewFile(copy.path_, text, mode & 0600, &error))
        throw dao::writeError(copy.path_, error);
    return copy;
}

}  // namespace jet

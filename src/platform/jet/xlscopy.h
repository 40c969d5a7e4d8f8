#pragma once

#include "platform/jet/xlsread.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace jet {

// Where the comma-delimited copy of a workbook goes: its full path without the last three characters,
// followed by "csv" ("C:/fees/2004.xls" -> "C:/fees/2004.csv").
QString workbookCopyPath(const QString& workbookPath);

// A sheet as comma-delimited text: one line per row, each with `columns` fields; texts bare unless they hold
// a comma, a quote or a line break; numbers in the plain 15-significant-digit form with "."; booleans TRUE
// and FALSE; empty cells empty. No number or date format is applied (a date is its serial number).
// Windows-1252, CR LF.
QByteArray delimitedSheet(const Sheet& sheet);

// The comma-delimited copy of a workbook that an import reads. It goes beside the workbook, under
// workbookCopyPath(), only where no file has that name, and then stays there. It never replaces a file: where
// one has that name (the clerk's file, a link, one of the program's own), or no new file can be written beside
// the workbook (a folder the clerk cannot write, a read-only or full disk), the copy is a private one, in a
// folder of its own under the system's temporary folder, and is taken away with this object, whichever way the
// import ends. The copy is never more open than its workbook.
class WorkbookCopy {
public:
    WorkbookCopy(WorkbookCopy&&) noexcept;
    WorkbookCopy& operator=(WorkbookCopy&&) noexcept;
    ~WorkbookCopy();

    // The file to read.
    const QString& path() const { return path_; }
    bool isPrivate() const { return privateFolder_ != nullptr; }

private:
    friend WorkbookCopy saveWorkbookCopy(const QString& workbookPath);
    WorkbookCopy() = default;

    QString path_;
    std::unique_ptr<QTemporaryDir> privateFolder_;
};

// Reads the workbook and writes its active sheet as its copy (WorkbookCopy). A workbook that cannot be read
// throws dao::Error and writes nothing; so does a private copy that cannot be written (dao::writeError's,
// naming it).
WorkbookCopy saveWorkbookCopy(const QString& workbookPath);

}  // namespace jet

#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class QFileDevice;
struct sqlite3;

namespace dao {

// Jet's error numbers where the windows show them; otherwise the SQLite result code and its message.
enum ErrorNumber : int {
    errPathAccess = 75,  // "Path/File access error: '<path>'"
    errInvalidUseOfNull = 94,
    errFileNotFound = 3024,       // "Could not find file '<path>'."
    errBadPassword = 3031,        // "Not a valid password."
    errNoCurrentRecord = 3021,    // "No current record."
    errItemNotFound = 3265,       // "Item not found in this collection."
    errNotUpdatable = 3027,       // "Cannot update. Database or object is read-only."
    errUpdateWithoutEdit = 3020,  // "Update or CancelUpdate without AddNew or Edit."
    errConversion = 3421,         // "Data type conversion error."
    errFieldTooSmall = 3163,      // "The field is too small to accept the amount of data you attempted to add. ..."
    errOverflow = 3349,           // "Numeric field overflow."
    errDuplicate = 3022,          // "The changes you requested to the table were not successful because ..."
    errRecordDeleted = 3167,      // "Record is deleted."
    errDiskFull = 3026,           // "Not enough space on disk."
    errDiskIo = 3043,             // "Disk or network error."
    errNotDatabase = 3343,        // "Unrecognized database format '<path>'.": a file that is no database
    errCancel = 32755,            // "Cancel was selected."
};

// The texts of the column rules, which statements (through triggers) and recordsets both report.
inline constexpr const char* kConversionText = "Data type conversion error.";
inline constexpr const char* kFieldTooSmallText =
    "The field is too small to accept the amount of data you attempted to add.  Try inserting or pasting less data.";
inline constexpr const char* kOverflowText = "Numeric field overflow.";
// A row refused by a unique index or primary key, whatever path wrote it.
inline constexpr const char* kDuplicateText =
    "The changes you requested to the table were not successful because they would create duplicate values in "
    "the index, primary key, or relationship. Change the data in the field or fields that contain duplicate data, "
    "remove the index, or redefine the index to permit duplicate entries and try again.";

inline constexpr const char* kDiskFullText = "Not enough space on disk.";

class Error : public std::exception {
public:
    Error(int number, QString description);
    const char* what() const noexcept override { return utf8.constData(); }

    int number;
    QString description;

private:
    QByteArray utf8;
};

// The one reading of a write that failed, for every file the program writes: a full disk (or a full quota) is
// 3026 "Not enough space on disk to write '<path>'."; any other cause is 75 "Path/File access error: '<path>'
// (<cause>)". `path` is the file the user knows (the chosen one, not a staged copy); `systemError` an errno
// value.
Error writeError(const QString& path, int systemError);
// The same from a file device's own error (its write, flush or close failed).
Error writeError(const QString& path, const QFileDevice& file);
// The disk-full error alone (the database engine's full disk, which knows no file): 3026 kDiskFullText.
Error diskFullError();
// The disk-full error of a write to `path`.
Error diskFullError(const QString& path);

// The one reading of a failure a handler caught, as the clerk is told it: the data layer's error as itself; a
// memory shortage, wherever it came from, 7 "Out of memory"; any other failure 5 "Invalid procedure call or
// argument", its own text written to the standard error only. Every handler that tells a failure or goes on
// after one takes it through here (the one without an argument, inside the catch), so that no kind of failure
// passes a step's handler.
Error trapped() noexcept;
Error trapped(const std::exception& e) noexcept;
// Whether trapped() told a failure of the run itself (7 a memory shortage, 5 another fault), not one of the data
// or the files.
bool isRuntimeFault(const Error& e);
// SQLite's failure on `db` (the last call's) told under `number` with SQLite's own text, except its memory
// shortage, which is 7 "Out of memory" as every other.
Error engineError(sqlite3* db, int number);

}  // namespace dao

#pragma once

#include "platform/files/ownfiles.h"

#include <QString>
#include <QStringList>

namespace platform {
class DataControl;
class Progress;
}  // namespace platform

// The restore of frmBackup's "Restore ": every session of the backup set in the program folder's `backup`
// folder becomes a new session of the main database. Its table is the backed-up table name followed by
// "1" (by more ones where a table has that name already, as after an earlier restore) while the name fits
// SESTAB, else the shortest free name of its stem ("DATA" and four digits) followed by ones, filled with the
// rows DATA0000 holds now, on which the backed-up tags, schedules, frequencies and user fields are laid; its
// SESSIONS row takes the "Default" row's fee and layout settings with the backed-up names and ZIP code, and
// the session's own locality with this year's GPCIs of it (the "Default" row's where this year's data does
// not hold it). A backed-up session takes the place of the database's session of the same name (names
// compared as the database compares them), and a backed-up first session also that of the database's own
// first session; a first session's table is DATA0001 or DATA0001 followed by digits, however many restores it
// has seen, in the set and in the database alike (db::isFirstSessionTable). The replaced sessions' rows and
// tables go. The whole restore is one transaction: a failure leaves the database as it was.
namespace restore {

inline const QString kStageNoBackup = QStringLiteral("Could not find backup information.");
inline const QString kStageTables = QStringLiteral("Error restoring backup tables.");
inline const QString kQuestion =
    QStringLiteral(" Warning: Restore will overwrite all user defined fee information.  Do you wish to continue?");
inline const QString kQuestionTitle = QStringLiteral("Restoring");
inline const QString kComplete = QStringLiteral("Restore complete. You will need to restart the application.");
// Follows the closing message when backed-up sessions replaced sessions of the database, with the names these
// had ("<name> (now <new name>)" where the session taking the place has another name).
inline const QString kReplacedNote = QStringLiteral("These sessions were replaced by the backed-up sessions: ");
// Follows the closing message when backed-up sessions were passed over, with their names: a name given twice in
// the set, or the name of "Default".
inline const QString kSkippedNote =
    QStringLiteral("These sessions were not restored because a session of the same name already exists: ");
// Follows the closing message when restored sessions took the "Default" row's locality, with their names.
inline const QString kDefaultLocalityNote = QStringLiteral(
    "These sessions use the locality of the default settings, because their own locality is not in this "
    "year's Medicare data (choose it with KELVA Settings, Change Locality): ");
// The refusal of a file of the set that is the running database, or one of its working files.
inline const ownfiles::Words kSetFileRefused{
    QStringLiteral("The backup file '%1'"),
    QStringLiteral("one of the working files of the KELVA Morvex database in use"),
    QStringLiteral("the KELVA Morvex database in use"), QStringLiteral(", not a backup: nothing was restored"),
    QStringLiteral("Make a new backup with \"Create Backup File\", or remove the link from the backup folder.")};
// The unique index of a restored session table.
inline const QString kRestoredIndex = QStringLiteral("CODEMODIndexxData00");
// The bar's margin beyond a session's codes: it stops short of full until the session is done.
inline constexpr int kBarMargin = 2000;

// The progress window of a restore, which the window running it loads and shows.
class RestoreProgress {
public:
    virtual ~RestoreProgress() = default;
    // Loads the window when it is not loaded and shows it for the session about to be restored ("Restoring",
    // "Performing Restore", the bar visible and empty).
    virtual platform::Progress& openForSession() = 0;
    // The window while it is loaded, else nullptr.
    virtual platform::Progress* opened() = 0;
    // Unloads the window when it is loaded.
    virtual void close() = 0;
};

// What a committed restore tells the user at its end.
struct Outcome {
    // The sessions of the database that backed-up sessions replaced, as kReplacedNote names them.
    QStringList replaced;
    // The backed-up sessions passed over because their name cannot be given.
    QStringList skipped;
    // The restored sessions that took the "Default" row's locality in place of their own.
    QStringList defaultLocality;
};

// Asks, then restores every backed-up session in one transaction on the main database; the program's
// windows take no input meanwhile. `sessionData` is the window's data control for the session files, released
// on a failure. A backed-up session replaces the database's session of its name (its row and its table), and
// a backed-up first session also the database's own first session; the new row takes the stored place of the
// first row it replaces, and the current session's pointer follows. Sessions the set does not hold stay.
// A name the restore cannot give (that of "Default", or one the set gives twice) is passed over whole and
// named in `outcome.skipped`. A file of the set that is the running database or one of its working files is
// refused before it is opened and before any session is restored. Before anything else, a backup set that an
// interrupted backup left half-moved is made complete again.
// True when the restore is committed. False when there is no backup
// set or the answer is No (nothing changed), or after a failure, which it has shown (the failure's
// description, then the stage text) and rolled back; the window stays open.
bool RestoreSessions(platform::DataControl& sessionData, RestoreProgress& progress, Outcome& outcome);

// The closing message: kComplete, then kReplacedNote with the sessions replaced, kSkippedNote with the names
// passed over, and kDefaultLocalityNote with the sessions that took the "Default" row's locality.
QString completeMessage(const Outcome& outcome);

// Releases the data control of the session files: no recordset, no database, no record source.
void releaseData(platform::DataControl& data);

}  // namespace restore

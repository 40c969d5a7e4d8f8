#pragma once

#include "platform/dao/Error.h"
#include "platform/files/ownfiles.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sys/types.h>

// The one way a file the clerk names is written or read without the database engine. Both refuse the
// program's own files (ownfiles.h) themselves, whichever command or dialog named the file:
//
// - Writer: the new file is written beside its target, as a staged file, and put in the target's place
//   only once complete. The target is refused when the writer is made and again on its final name just
//   before it is replaced, so a file that became one of the program's own meanwhile (a link) stays too.
// - openForReading: a chosen file is opened only after its name, its links and its inode have been told
//   apart from the main database and its working files.
//
// A refusal (also of a folder in which no new file can be made) is a dao::Error numbered kRefused whose
// description is the whole message, in the clerk's words; nothing is written, opened or changed. A long run's
// failure path and the run-time error of an event show it alone, so a command shows it without a line of its
// own:
//
//     filegate::Writer staged(chosenPath);   // throws the refusal for one of the program's own files
//     ... write the whole file at staged.path() and close it ...
//     staged.commit();                       // checks the name again, then replaces the target
//
//     QFile in(chosenPath);
//     if (!filegate::openForReading(in))     // throws the refusal first
//         ...
//
// PDF output goes through the writer too, as a file that is whole or nothing (PdfFile.h): platform::Printer
// given a PDF file and report::Document::writePdf paint on it and commit it. The seam's open dialog
// (CommonDialog) refuses the same working files by the same rule, and asks again, so that a command hears of a
// refusal before it starts reading.
namespace filegate {

// The number of a refusal.
inline constexpr int kRefused = 32700;
bool isRefusal(const dao::Error& e);
// The refusal of `path` as a target / as a source, a source's in the words a command gives (ownfiles::Words).
dao::Error targetRefused(const QString& path);
dao::Error sourceRefused(const QString& path, const ownfiles::Words& words = ownfiles::kNotOpened);
// Throws targetRefused when path is one of the program's own files, sourceRefused when it is the main database
// or one of its working files.
void checkTarget(const QString& path);
void checkSource(const QString& path, const ownfiles::Words& words = ownfiles::kNotOpened);

// A new file written beside its target, as a staged file in the same folder and with the same type, and
// put in the target's place only once it is complete. Until then a file of the target's name stays as it
// was, whatever befalls the write (a full disk, an error, a limit of the file's format, the program stopped).
// A write that is not completed is abandoned: the staged file and the side files the engine keeps beside it
// are taken away, so that the target's name keeps what it held (the old file, or no file).
//
// A failure is told only once its write is given up: every message box the seam shows while a failure is
// being handled (inside an exception's handler) or on a long run's failure path first abandons the writers its
// own command made and has not finished (giveUpCommandWriters); another window's write, which goes on once the
// failing command ends, is left be (Command). Every message names the chosen file wherever it would name a
// staged one (beforeMessage). What wrote on after that (a driver writing out what it held, the engine's
// journal) is taken away again when the writer goes.
//
// A target that is a symbolic link is followed to the file it names: that file is replaced, beside it, and
// the link stays; links are resolved as the system resolves them (ownfiles::resolve), so that the file checked
// is the file written. The new file takes the permission bits and, where the program may set it, the group of
// the file it replaces. A new name is the clerk's, and gets the usual mode of a new file wherever it is (an
// export into the program folder too); only a file the program keeps there for a later run
// (NewFile::KeptByTheProgram: the update file) takes the database's (besideDatabase below). The staged file is
// made when the writer is made (empty, readable by its owner only where it will replace a file or take the
// database's bits): a folder that takes no new file is told then. Its name fits in the folder whatever the
// target's length: the target's name is shortened in it where needed.
// A template is copied into it with copyTemplate below, never onto it as a new file.
//
// Whose a file made under a new name is (see above).
enum class NewFile { Clerks, KeptByTheProgram };

class Writer {
public:
    // Throws the refusal for one of the program's own files, or of a folder that takes no new file (a
    // Path/File access error naming the file and the folder); nothing is made then.
    explicit Writer(const QString& target, NewFile newFile = NewFile::Clerks);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Where the new file is written.
    const QString& path() const { return path_; }
    const QString& target() const { return target_; }
    // The written file made safe on the disk and put in the target's place. A staged file nothing wrote (nor
    // opened to write anew, which an empty file may be) fails as a file not there does, and is taken away; an
    // empty one is refused where neither a watch nor the disk's time can tell (see watch_). The refusal when
    // the target has become one of the program's own files: the written file is taken away. dao::writeError's naming the
    // target when it cannot be written: the write is abandoned (see above). Either way the target stays as it
    // was.
    void commit();
    // The write abandoned now (see above).
    void abandon() noexcept;
    // A failure of the write as the user reads it: wherever its description names the staged file, it
    // names the chosen one; the engine's full disk, which names no file, names the chosen one.
    dao::Error named(const dao::Error& e) const;
    // The write abandoned after failure `e`, which comes back named as the user reads it: no staged file is
    // left while the user reads why.
    dao::Error giveUp(const dao::Error& e);

private:
    friend QString beforeMessage(const QString& prompt);
    friend void giveUpCommandWriters();

    void discard() noexcept;
    // The staged file and the engine's files beside it taken away.
    void removeStaged() noexcept;
    QString namedText(QString text) const;

    QString target_;
    QString file_;  // the file replaced: the target, its links followed
    QString path_;
    QByteArray stagedName_;  // path_ as the system names it
    NewFile newFile_;
    std::uint64_t command_;  // the command that made it (Command)
    bool open_ = true;
    // What tells the staged file nothing wrote, on every disk whatever times it keeps: its inode as made, and a
    // watch of the kernel's on it (inotify) that hears every write and every close of it opened to be written.
    // -1 where no watch could be made (the user's instances all taken by other programs): then the time the
    // disk keeps for a mark, where a write moves it (marked_); where it does not, an empty file is refused.
    ino_t inode_ = 0;
    int watch_ = -1;
    bool marked_ = false;
    bool committed_ = false;
};

// The name of the staged file of a file named `base` (without its type) and `suffix` (its type, without the
// dot), marked with `tag`, in a folder that takes names of up to `nameMax` bytes (pathconf): the file's name is
// shortened where the whole would be longer than the folder takes, in the bytes of the name on the disk and in
// the 255 characters (UTF-16) no disk goes beyond, with room for the engine's files beside it (its journal).
// The type is shortened last.
QString stagedName(const QString& base, const QString& suffix, const QString& tag, long nameMax);

// The command running now, which owns the writers it makes. An event procedure the event loop starts is a
// command, with everything it calls (its own windows' events too); the events that run while a command lets
// the loop run (DoEvents) are commands of their own, and so is what runs there outside an event procedure. A
// window's write that lets other windows run is thus never given up by another window's failure. The layer
// opens both: every event procedure runs in a Command (platform::guarded), every DoEvents in OtherCommands.
class Command {
public:
    Command() noexcept;
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

private:
    std::uint64_t outer_;
    bool outerRuns_;
};
class OtherCommands {
public:
    OtherCommands() noexcept;
    ~OtherCommands();
    OtherCommands(const OtherCommands&) = delete;
    OtherCommands& operator=(const OtherCommands&) = delete;

private:
    std::uint64_t outer_;
    bool outerRuns_;
};

// Abandons the writers of the command running now not yet committed or abandoned: the failure path does so
// before its first message.
void giveUpCommandWriters();
// The text of a message box as the clerk reads it, and what comes before it is shown (the seam calls it for
// every message box): inside an exception's handler, the writers of the command running now are given up
// first. A staged file's name becomes its chosen one's; the engine's full disk, which names no file, names the
// chosen file of the command's writer that failed, when one alone did.
QString beforeMessage(const QString& prompt);

// Fills a staged file (Writer::path()) with a copy of the template at `templatePath`, in place: the file keeps
// the mode the writer made it with, so that the clerk's data is never in a file more open than the one it
// replaces. 3024 "Could not find file '<template>'." when the template is missing; dao::writeError's naming
// `staged` when it cannot be written, also when no staged file is there.
void copyTemplate(const QString& templatePath, const QString& staged);

// A new file at `path` made as a copy of the template at `templatePath`, with the usual mode of a new file
// whatever the template's, or, in the program folder, the mode the program keeps there (besideDatabase below):
// templateMissing's error when the template is missing; false, errno set and nothing left, when the file cannot
// be made (one of that name is there, or the folder takes none) or written whole.
bool copyTemplateToNew(const QString& templatePath, const QString& path);

// besideDatabase: what the program keeps beside its main database for a later run (the backup set, the tag
// lists, the update file) is made here, by makeFolders, copyTemplateToNew and the Writer of a file the program
// keeps (NewFile::KeptByTheProgram): a file or folder made in the program folder, or in a folder in it, takes the
// main database's permission bits and, where the program may set it, its group, whatever the clerk's umask, as
// the engine gives its own side files. Every clerk who shares the program folder reads and writes them as he
// does the database; a folder may be searched where the database may be read. Elsewhere, or where no main
// database is known, a new one gets the usual mode.
//
// The folder `path` made, with the folders above it that are not there yet; true where it is there already.
// False, errno set, where one cannot be made.
bool makeFolders(const QString& path);

// 3024 "Could not find file '<template>'.", the error of a template that is not there.
dao::Error templateMissing(const QString& templatePath);

// Writes all `size` bytes at `data` to `fd`, going on after a write cut short (a disk with a little room
// left: the next write then fails with its cause). Nothing when all were written; otherwise the errno of the
// write that failed, 0 for one that took nothing without a cause (dao::writeError finds it).
std::optional<int> writeAll(int fd, const char* data, std::size_t size);

// The reader: checkSource on the file's name, then file.open(QIODevice::ReadOnly | extra), answering as that
// does. Every file a clerk chose that is read without the database engine is opened here.
bool openForReading(QFile& file, QIODevice::OpenMode extra = {});

}  // namespace filegate

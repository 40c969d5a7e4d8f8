#pragma once
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <string>

// The program's own files: what no command replaces with a file the clerk names, and what no command reads
// while the program runs. Names in the program folder compare without regard to case, links and relative
// paths are followed, and an existing file is also known by its device and inode, so a link to one of them
// under any name is known too. Nothing is opened to tell.
//
// The writer and the reader of the files a clerk names (filegate.h) ask this; commands do not.
namespace ownfiles {

// Where a name leads, resolved as the system resolves it when a file of that name is opened or made: relative
// to the current folder; every folder's link followed before the next part is taken, so that ".." steps out of
// where a linked folder really is; a final link followed to the name it ends at, which need not exist yet.
// `error` is 0, ELOOP after 40 links, or the cause (ENOENT, ENOTDIR, EACCES) where a folder on the way is not
// there: the path then names that folder and keeps the rest as it was spelled. Nothing is opened to tell.
struct Resolved {
    QString path;
    int error = 0;
};
Resolved resolve(const QString& path);

// The files the database engine keeps beside a database, by what they add to its name: its journal, the
// write-ahead log and the log's index. The longest of these, in bytes.
inline constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};
inline constexpr qsizetype kLongestSideName = [] {
    qsizetype longest = 0;
    for (const char* suffix : kSideFiles)
        longest = std::max(longest, qsizetype(std::char_traits<char>::length(suffix)));
    return longest;
}();

// A name as the clerk gave it, made whole so that it reads right as text: a relative name is taken from the
// current folder, and where "." or ".." parts are in it, the folder up to the last of them is resolved (resolve),
// so that ".." steps out of where a linked folder really is; the rest stays as spelled, a link in it included.
// Qt's absolute and clean names of what comes back name the same file as the system does. Every name a file
// dialog hands back passes here before anything reads it.
QString reached(const QString& name);

// The lock file older builds kept in the program folder to run one instance at a time (one may still hold it).
inline const QString kLockFileName = QStringLiteral(".kelva.lock");

// Where the program folder is asked for, once per check (the program's globals tell it); none set, or an
// empty answer: no program folder is known, and only the program itself is recognised.
void setProgramFolderSource(std::function<QString()> source);
QString programFolder();

// The files the build lays out in the program folder beside the program and its main database: the
// templates of the exports, the backup and the tag lists, and the agreement text.
const QStringList& shippedFiles();
// The running program's main database, under whatever name: the program folder's kelva.mdb, spelled in any
// way or reached through a symbolic or a hard link.
bool isRunningDatabase(const QString& path);
// The program folder's kelva.mdb by its own name: the file "kelva.mdb" (in any letter case) of the program
// folder, the folder's links followed. A link of that name elsewhere is not it.
bool isRunningDatabaseByName(const QString& path);

// The main database's journal files (whether there or not) and the single-instance lock file: files the
// running program holds, which another descriptor would take the locks from. The main database counts too.
bool isWorkingFile(const QString& path);
// The program itself, its main database, the working files, the shipped files and the backup folder's files.
bool isOwnFile(const QString& path);

// The words of a refusal of one of the program's own files. Every one reads "<the file> is <what it is><what
// is not done>.  <advice>", the file named by its name as the system spells it (%1 in `naming` and `advice`).
struct Words {
    QString naming;
    QString what;
    // What the main database is, where the refusal tells it apart from its working files; empty: `what`.
    QString whatOfDatabase;
    QString outcome;
    QString advice;
};
QString refusal(const QString& path, const Words& words);

// A file the clerk named to be written, which is one of the program's own files.
extern const Words kNotReplaced;
// A file the clerk chose to be read, which is the main database or one of its working files.
extern const Words kNotOpened;

QString targetRefusal(const QString& path);
QString sourceRefusal(const QString& path, const Words& words = kNotOpened);

}  // namespace ownfiles

#pragma once
#include <QString>
#include <QStringList>

// The program's own files: what no command replaces with a file the clerk names, and what no command reads
// while the program runs. Names in the program folder compare without regard to case, links and relative
// paths are followed, and an existing file is also known by its device and inode, so a link to one of them
// under any name is known too. Nothing is opened to tell.
//
//     if (exportrules::refused(t.title)) { exportrules::showRefused(); return; }
//     if (ownfiles::refuseAsTarget(t.path))
//         return;
namespace ownfiles {

// The files the build lays out in the program folder beside the program and its main database: the
// templates of the exports, the backup and the tag lists, and the agreement text.
const QStringList& shippedFiles();

// The main database's journal files (whether there or not) and the single-instance lock file: files the
// running program holds, which another descriptor would take the locks from.
bool isWorkingFile(const QString& path);
// The program itself, its main database, the working files and the shipped files.
bool isOwnFile(const QString& path);

QString targetRefusal(const QString& path);
QString sourceRefusal(const QString& path);

// For a command that writes the file the clerk chose: when it is one of the program's own files, says so
// naming it and answers true; the command then changes nothing.
bool refuseAsTarget(const QString& path);
// For a command that reads the file the clerk chose: the same for a working file, before anything opens it.
bool refuseAsSource(const QString& path);

}  // namespace ownfiles

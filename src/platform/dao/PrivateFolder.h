#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace dao {

// What a private folder holds while the program reads it: an import's copy of a workbook, or the copy of a
// chosen file into which the changes of its -wal are taken.
enum class PrivateFolderKind { Workbook, Reading };

// A folder of the clerk's alone (0700) in the system's temporary folder, taken away with the object. Its name,
// "kelva-<kind>-<process id>-XXXXXX", says the process that made it, so that a later start finds what a killed
// process left. An invalid object where none can be made (its errorString() says why).
std::unique_ptr<QTemporaryDir> makePrivateFolder(PrivateFolderKind kind);

// Takes away the private folders that processes of the program left in `folder` (the system's temporary
// folder) when they were killed: the folders of every kind named as makePrivateFolder names them, the clerk's
// own, not links, whose process runs no more. Any other entry stays, a look-alike too. The program does this
// at its start.
void removeLeftoverPrivateFolders(const QString& folder = QDir::tempPath());

}  // namespace dao

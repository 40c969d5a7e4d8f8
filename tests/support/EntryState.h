#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

// The entry at path as a write beside it or of its name must leave it: its inode and mode, where a link leads,
// and the bytes read through it; "none" where there is no entry.
inline QString entryState(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "none";
    QString state = QString::number(st.st_ino) + " " + QString::number(st.st_mode, 8);
    if (S_ISLNK(st.st_mode))
        state += " -> " + QFileInfo(path).symLinkTarget();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        state += " " + QString::fromLatin1(f.readAll().toHex());
    return state;
}

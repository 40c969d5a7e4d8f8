#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

// A folder that can be written, seen read-only through another name, as a clerk without write rights sees a
// shared folder that other users write: the folder mounted again (a bind mount) read-only. Only root may mount
// one; available() says whether it could be made. Unmounted when the object goes.
class ReadOnlyView {
public:
    explicit ReadOnlyView(const QString& folder)
    {
        path_ = dir_.filePath("view");
        QDir().mkpath(path_);
        const QByteArray from = QFile::encodeName(folder);
        const QByteArray to = QFile::encodeName(path_);
        if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        mounted_ = true;
        readOnly_ = ::mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyView()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;

    bool available() const { return mounted_ && readOnly_; }
    // The name of a file of the folder as the view shows it.
    QString file(const QString& name) const { return QDir(path_).filePath(name); }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

// The inotify events of one or more folders or files since the watch began: what a step opened, changed,
// removed or renamed there, without opening anything itself.
class FolderWatch {
public:
    FolderWatch(const QString& path, uint32_t events) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = add(path, events);
    }
    ~FolderWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches one more folder or file; false when it cannot be watched.
    bool add(const QString& path, uint32_t events)
    {
        return fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(path).constData(), events) >= 0;
    }
    bool watching() const { return watching_; }

    // One entry per event: the name of the file in the folder, empty for a watched folder or file itself.
    // Events on subfolders are left out; with `folders`, they alone are said.
    QStringList seen(bool folders = false)
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return names;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (bool(event->mask & IN_ISDIR) == folders)
                    names << (event->len ? QFile::decodeName(event->name) : QString());
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    bool watching_ = false;
};

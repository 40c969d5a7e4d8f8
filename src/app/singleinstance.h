#pragma once
#include "platform/files/ownfiles.h"

#include <QString>
#include <memory>

// The lock file older builds kept in the program folder.
using ownfiles::kLockFileName;

// Keeps the program to one instance per program folder: an advisory lock on the folder itself, which every
// clerk who may run the program there may take whatever his umask, and nothing is made for it. A lock file an
// older build left stops nobody; one an older build's run holds keeps this run out, where it may be read.
// The lock goes with the process, so a crashed run leaves nothing behind.
class SingleInstance {
public:
    explicit SingleInstance(const QString& folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    bool acquired() const { return fd_ >= 0; }
    // True only when another instance holds the lock; a folder that cannot be opened or locked for any other
    // reason is a failure (failure() says why), not a running instance.
    bool heldByAnother() const { return heldByAnother_; }
    QString failure() const { return failure_; }

private:
    int fd_ = -1;
    int olderFd_ = -1;  // an older build's lock file, locked too
    bool heldByAnother_ = false;
    QString failure_;
};

// Takes the program folder's lock for this run. When another instance holds it, the program ends at once
// and shows nothing; when the folder cannot be locked at all, the user is told why and the program ends with
// status 1.
std::unique_ptr<SingleInstance> claimProgramFolder(const QString& folder);

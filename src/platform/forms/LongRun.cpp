#include "platform/forms/LongRun.h"

#include "platform/controls/BusyCursor.h"
#include "platform/files/filegate.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

#include <QDir>
#include <unistd.h>

namespace platform {

LongRun::LongRun() noexcept
{
    if (!::getcwd(start_, sizeof start_))
        start_[0] = '\0';
}

LongRun::LongRun(QString folder) noexcept : folder_(std::move(folder))
{
    start_[0] = '\0';
}

LongRun::~LongRun()
{
    // A way out must not throw: each of the three happens whatever the others meet.
    cleanUp([this] { closeProgress(); });
    cleanUp([this] { lowerCursor(); });
    cleanUp([this] { returnToFolder(); });
}

void LongRun::step(QString text)
{
    step_ = std::move(text);
    if (progress_)
        progress_->setStepText(step_);
}

void LongRun::raiseCursor()
{
    if (raised_)
        return;
    level_ = busyCount();
    SetBusyCursor(vbHourglass);
    raised_ = true;
}

void LongRun::lowerCursor()
{
    if (!raised_)
        return;
    raised_ = false;
    while (busyCount() > level_)
        SetBusyCursor(vbDefault);
}

void LongRun::closeProgress()
{
    progress_ = nullptr;
    if (auto unload = std::exchange(unloadProgress_, nullptr))
        unload();
}

void LongRun::returnToFolder() const
{
    if (!folder_.isEmpty())
        QDir::setCurrent(folder_);
    else if (start_[0] != '\0' && ::chdir(start_) != 0)
        return;  // the folder is gone: the run stays where it is, as QDir::setCurrent leaves it
}

void LongRun::fail(const dao::Error& e, Order order)
{
    // Nothing of a file the run was writing is left while the clerk reads why; another window's stays.
    filegate::giveUpCommandWriters();
    // A refused file is the whole answer: no step failed.
    if (filegate::isRefusal(e)) {
        closeProgress();
        lowerCursor();
        seam().MsgBox(e.description, vbOKOnly);
        return;
    }
    const QString& first = order == Order::DescriptionFirst ? e.description : step_;
    const QString& second = order == Order::DescriptionFirst ? step_ : e.description;
    seam().MsgBox(first, vbOKOnly);
    seam().MsgBox(second, vbOKOnly);
    closeProgress();
    lowerCursor();
}

}  // namespace platform

#include "platform/forms/LongRun.h"

#include "platform/controls/BusyCursor.h"
#include "platform/files/filegate.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

#include <QDir>

namespace platform {

LongRun::LongRun() : LongRun(QDir::currentPath()) {}

LongRun::LongRun(QString folder) : folder_(std::move(folder)) {}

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

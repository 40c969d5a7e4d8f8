#pragma once

#include "platform/Progress.h"
#include "platform/dao/Error.h"
#include "platform/forms/FormRegistry.h"

#include <QString>
#include <climits>

namespace platform {

// One long run of a window (an export, import, backup, restore, update or fee run), from the start of its work
// to its end, whichever way that comes (the normal end, a failure it reports, an exception that passes it):
// it names the step the run is in, raises the busy cursor from the point the run chooses, keeps the progress
// window, and on every way out lowers the cursor it raised, unloads the progress window and makes the folder
// of the start current again.
//
//     platform::LongRun run;                                  // the folder current now comes back at the end
//     try {
//         run.step(exportrules::kCreatingFile);
//         run.raiseCursor();                                  // the hourglass from here on
//         ExprtInd& progress = run.progressWindow<ExprtInd>();
//         ...
//     } catch (...) {
//         run.fail(dao::trapped());                           // the error's own description, then the step text
//     }
class LongRun {
public:
    // Gives back the folder current now. Neither way of making a run can fail: it is made before the run's trap,
    // whose catch tells the failure through it.
    LongRun() noexcept;
    // Gives back `folder` (a run that ends in the program folder whatever was current before it).
    explicit LongRun(QString folder) noexcept;
    ~LongRun();
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // Names the step the run is in now; the progress window keeps it too.
    void step(QString text);
    const QString& stepText() const { return step_; }

    // The busy cursor (SetBusyCursor 11), raised once however often this is called; the nesting level it
    // found is the one the run goes back to.
    void raiseCursor();
    // Lowers the cursor to the level it had when the run raised it, taking down with it whatever the work in
    // between raised and a failure kept from lowering; nothing when the run raised none or lowered it already.
    void lowerCursor();
    bool cursorRaised() const { return raised_; }

    // The progress window, loaded on first use; the run reports its steps to it and unloads it at the end.
    template <class Window>
    Window& progressWindow()
    {
        Window& w = forms().get<Window>();
        progress_ = &w;
        unloadProgress_ = [] { forms().unloadIfLoaded<Window>(); };
        progress_->setStepText(step_);
        return w;
    }
    // The progress the run reports to; nullptr before progressWindow().
    Progress* progress() const { return progress_; }
    // Unloads the progress window now, when it is loaded.
    void closeProgress();

    // A run whose way out decides another folder to give back names it here.
    void setFolder(QString folder) { folder_ = std::move(folder); }
    // Makes that folder current now (a run may go on afterwards; it is made current again at the end).
    void returnToFolder() const;

    // Which of the failure's two messages comes first.
    enum class Order { DescriptionFirst, StepFirst };
    // The failure path: shows, each with an OK button, the error's own description and the step text (in that
    // order unless told otherwise), then unloads the progress window and lowers the cursor. A run that lowers
    // the cursor before its messages calls lowerCursor() first. The folder comes back when the run ends.
    void fail(const dao::Error& e, Order order = Order::DescriptionFirst);

private:
    QString folder_;
    // The folder current as the run was made, where no other was named: read without the heap, which a run may
    // start without.
    char start_[PATH_MAX];
    QString step_;
    bool raised_ = false;
    int level_ = 0;
    Progress* progress_ = nullptr;
    void (*unloadProgress_)() = nullptr;
};

}  // namespace platform

#include "export/national/runfailure.h"

#include "platform/files/filegate.h"
#include "platform/seam/Seam.h"

namespace nationalrun {

void fail(platform::LongRun& run, const dao::Error& e, dao::Database& file, dao::Database& main,
          const std::function<void()>& normalPointer, const std::function<void()>& giveUpFile)
{
    try {
        while (file.isOpen() && file.transactionDepth() > 0)
            file.CommitTrans();
    } catch (...) {
        // A commit that fails leaves the file as the engine left it; the report below is what counts.
    }
    try {
        // A failed physician run leaves the main database as it was, its previous work table included.
        while (main.isOpen() && main.transactionDepth() > 0)
            main.Rollback();
    } catch (...) {
        // Nothing more can be undone; the report below is what counts.
    }
    if (giveUpFile)
        giveUpFile();
    if (filegate::isRefusal(e)) {
        normalPointer();
        run.fail(e);
        return;
    }
    seam().MsgBox(run.stepText(), vbOKOnly);
    normalPointer();
    seam().MsgBox(e.description, vbOKOnly);
    run.closeProgress();
}

}  // namespace nationalrun

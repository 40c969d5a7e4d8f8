#include "platform/seam/CommonDialog.h"

#include "platform/dao/Error.h"
#include "platform/files/ownfiles.h"

namespace platform {

namespace {
[[noreturn]] void cancelSelected()
{
    throw dao::Error(dao::errCancel, QStringLiteral("Cancel was selected."));
}
}  // namespace

namespace {
// A file chosen to be read that the running program holds: refused, and the dialog comes back. The main
// database by its own name goes to the command, whose own refusal of it speaks first; under any other name (a
// link elsewhere, whatever it is called) it is refused here.
bool refusedSource(FileDialogKind kind, const QString& path)
{
    if (kind != FileDialogKind::Open || ownfiles::isRunningDatabaseByName(path) || !ownfiles::isWorkingFile(path))
        return false;
    seam().MsgBox(ownfiles::sourceRefusal(path), vbOKOnly);
    return true;
}
}  // namespace

void CommonDialog::show(FileDialogKind kind)
{
    for (;;) {
        FileDialogState state = *this;
        if (!seam().FileDialog(kind, state))
            break;
        if (refusedSource(kind, state.FileName))
            continue;
        static_cast<FileDialogState&>(*this) = state;
        return;
    }
    if (CancelError)
        cancelSelected();
}

void CommonDialog::ShowPrinter()
{
    if (!seam().PrinterDialog() && CancelError)
        cancelSelected();
}

}  // namespace platform

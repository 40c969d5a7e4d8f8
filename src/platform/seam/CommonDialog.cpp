#include "platform/seam/CommonDialog.h"

#include "platform/dao/Error.h"
#include "platform/files/ownfiles.h"

#include <QFileInfo>

namespace platform {

namespace {
[[noreturn]] void cancelSelected()
{
    throw dao::Error(dao::errCancel, QStringLiteral("Cancel was selected."));
}
}  // namespace

namespace {
// A file chosen to be read that the running program holds: refused, and the dialog comes back. A file named
// like the main database goes to the command, whose own refusal of it speaks first.
bool refusedSource(FileDialogKind kind, const QString& path)
{
    if (kind != FileDialogKind::Open ||
        QFileInfo(path).fileName().compare(QLatin1String("kelva.mdb"), Qt::CaseInsensitive) == 0 ||
        !ownfiles::isWorkingFile(path))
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

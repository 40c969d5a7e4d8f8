#include "platform/seam/QtSeam.h"

#include <QFileInfo>

namespace platform {

namespace {
Seam* installed = nullptr;
}

Seam& seam()
{
    if (installed)
        return *installed;
    static QtSeam qtSeam;
    return qtSeam;
}

QStringList Seam::PrinterNames()
{
    return systemPrinterNames();
}

const QString kHelpNotOpened = QStringLiteral("Could not open a browser for viewing the help topic.");
const QString kHelpMissing = QStringLiteral("The help topic could not be found.");

void openHelpPage(Seam& s, const QString& helpFile, int context)
{
    const QString page = helpPagePath(QFileInfo(helpFile).absolutePath(), helpFile, context);
    if (!QFileInfo::exists(page))
        s.MsgBox(kHelpMissing, vbOKOnly);
    else if (s.ShellExecute(QStringLiteral("Open"), page) <= 32)
        s.MsgBox(kHelpNotOpened, vbOKOnly);
}

Seam* setSeam(Seam* s)
{
    Seam* previous = installed;
    installed = s;
    return previous;
}

}  // namespace platform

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

void openHelpPage(Seam& s, const QString& helpFile, int context)
{
    const QString page = helpPagePath(QFileInfo(helpFile).absolutePath(), helpFile, context);
    // No help pages are shipped: a topic without its page opens nothing, as before.
    if (!QFileInfo::exists(page))
        return;
    if (s.ShellExecute(QStringLiteral("Open"), page) <= 32)
        s.MsgBox(kHelpNotOpened, vbOKOnly);
}

Seam* setSeam(Seam* s)
{
    Seam* previous = installed;
    installed = s;
    return previous;
}

}  // namespace platform

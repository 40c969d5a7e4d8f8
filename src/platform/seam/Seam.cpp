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

namespace {
// What a topic without its page says: the page asked for, as it lies in the program folder.
QString noHelpPageMessage(const QString& helpFile, int context)
{
    const QString page = QStringLiteral("help/%1/%2.html").arg(QFileInfo(helpFile).completeBaseName()).arg(context);
    return QStringLiteral("No help page is installed for this topic (%1).").arg(page);
}
}  // namespace

void openHelpPage(Seam& s, const QString& helpFile, int context)
{
    const QString page = helpPagePath(QFileInfo(helpFile).absolutePath(), helpFile, context);
    if (!QFileInfo::exists(page)) {
        s.MsgBox(noHelpPageMessage(helpFile, context), vbOKOnly + vbInformation);
        return;
    }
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

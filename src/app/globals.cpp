#include "app/globals.h"
#include "platform/files/ownfiles.h"
#include <QDir>

Globals& g()
{
    static Globals values;
    // The writer and the reader of the clerk's files know the program folder from here.
    static const bool told = [] {
        ownfiles::setProgramFolderSource([] { return values.ProgramFolder; });
        return true;
    }();
    (void)told;
    return values;
}

QString programPath(const QString& fileName)
{
    return QDir(g().ProgramFolder).filePath(fileName);
}

db::FeeFactors sessionFactors()
{
    const Globals& v = g();
    db::FeeFactors f;
    f.workAdjuster = v.WorkAdjuster;
    f.workGpci = v.WorkGpci;
    f.pracGpci = v.PracGpci;
    f.malpGpci = v.MalpGpci;
    f.convFactor = v.ConvFactor;
    return f;
}

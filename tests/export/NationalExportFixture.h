#pragma once

#include "app/globals.h"
#include "db/schema.h"
#include "export/ExprtInd.h"
#include "export/national/NationalWizards.h"
#include "platform/dao/Database.h"
#include "support/SampleDb.h"
#include "ProgramFolderTest.h"

#include <QDir>
#include <QTemporaryDir>

// The national wizards over a program folder of their own.
class NationalTest : public ProgramFolderTest {
protected:
    qint64 count() { return db().scalar("SELECT ExportCnt FROM PARMS_CL").toLongLong(); }
    void setCount(qint64 n) { db().Execute("UPDATE PARMS_CL SET ExportCnt = " + QString::number(n)); }
    QString target(const QString& name) const { return out.filePath(name); }

    // The wizard on its family page with a family chosen.
    template <class W>
    W& onFamilyPage(int option)
    {
        W& w = load<W>();
        w.Command1(1)->click();
        w.Option1(option)->setChecked(true);
        return w;
    }
    // A whole run of a family to path (a fresh file), the dialogs answered up to the run's own messages.
    template <class W>
    W& runFamily(int option, const QString& path)
    {
        W& w = onFamilyPage<W>(option);
        seam.answerFileDialog(path);
        w.Command1(1)->click();
        return w;
    }
    // The export file's table as the layer reads it back.
    static dao::Database exportFile(const QString& path) { return dao::OpenDatabase(path); }
};

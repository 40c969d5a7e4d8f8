/*
 * Imports user fees into schedules S1 through S5 of the current session table from a file the user
 * picks. Command1_Click chooses the file, derives a connect string, database and record source
 * from its extension, and binds the main window's Data4 to it read-only. ImportRows then reads
 * Data4 row by row and updates matching CODEMOD rows inside one transaction. Each LongRun step
 * text names the stage the catch reports if that stage fails. Data4 is released both on success
 * and on failure.
 */
#include "userdata/frmImport.h"

#include "app/globals.h"
#include "db/rowswritten.h"
#include "platform/files/filegate.h"
#include "main/frmMain.h"
#include "platform/controls/twips.h"
#include "platform/dao/Transaction.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LongRun.h"
#include "platform/forms/controls.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"
#include "userdata/frmTableSelect.h"
#include "userdata/importrows.h"

#include <QFileInfo>
#include <array>

KELVA_FORM_NAME(frmImport)

using platform::newControl;
using userimport::releaseSource;

namespace {

// A fee as the statement takes it: Null, empty and negative values are 0; a text that is no number
// cannot be read.
dao::Variant feeValue(const dao::Variant& v, const QString& path)
{
    // A Null fee becomes 0.0 before any type check.
    if (v.isNull())
        return dao::Variant(0.0);
    double d = 0;
    // Numeric variants are taken as they are, and text is parsed. For example, "12.50" gives 12.5,
    // "" gives 0.0, and "abc" throws error 13 naming the file.
    if (v.type() == dao::Variant::Type::Double || v.type() == dao::Variant::Type::Long)
        d = v.toDouble();
    else if (v.toString().isEmpty())
        return dao::Variant(0.0);
    else if (!dao::parseNumber(v.toString(), &d))
        throw dao::Error(13, QStringLiteral("Type mismatch: '%1' in %2 is no number.").arg(v.toString(), path));
    // Negatives are clamped, so -3.5 is written as 0.0.
    return dao::Variant(d < 0 ? 0.0 : d);
}

}  // namespace

frmImport::frmImport()
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("KELVA Morvex Fee Import"));
    platform::useDesignFont(this);
    setFixedSize(platform::tw(6000), platform::tw(2760));

    Label1 =
        newControl<QLabel>(this, "Label1", 240, 180, 5520, 1620,
                           QStringLiteral("Import Schedules is designed for importing user defined fees into user "
                                          "schedules S1 through S5 as an alternative to entering the information "
                                          "by hand on the main screen.  A valid code must exist in the KELVA Morvex "
                                          "program in order for the schedule data to be imported.  Please see the "
                                          "help file for more information."));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Command1 = newControl<QPushButton>(this, "Command1", 2880, 2040, 1335, 420, QStringLiteral("Continue"));
    Command2 = newControl<QPushButton>(this, "Command2", 4425, 2040, 1335, 420, QStringLiteral("Return"));
    platform::onClick(Command1, [this] { Command1_Click(); });
    platform::onClick(Command2, [this] { Command2_Click(); });
}

void frmImport::Command2_Click()
{
    Unload();
}

void frmImport::Command1_Click()
{
    // The folder current now comes back on every way out, also after a refusal or a cancelled table choice:
    // the rest of the program reads its files from that folder.
    platform::LongRun run;
    frmMain* mainWindow = nullptr;
    try {
        frmMain& main = *(mainWindow = &platform::forms().get<frmMain>());
        // From here to the next step() call, any failure is reported as "No file Imported", unless
        // it is a refusal.
        run.step(QStringLiteral("No file Imported"));
        dia.CancelError = true;
        dia.Flags = 4100;
        dia.DialogTitle = QStringLiteral("Select the file to import from.");
        dia.Filter = QStringLiteral("Excel 4.0 (*.xls)|*.xls|Access (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv");
        dia.FilterIndex = 1;
        dia.FileName = QString();
        dia.ShowOpen();
        const QString path = dia.FileName;
        const QString name = QFileInfo(path).fileName();
        // Only the file name is compared, in any letter case, so a KELVA.MDB in any folder is
        // refused.
        if (name.toUpper() == QLatin1String("KELVA.MDB")) {
            seam().MsgBox(QStringLiteral("You can not import from the KELVA Morvex main database."));
            return;
        }
        update();
        main.update();

        // A worksheet is named like its file up to the first "."; a dBASE or text table is its file's whole
        // name without the extension, so fees.2004.dbf is read itself.
        const QString kind = path.right(3).toLower();
        const QString fileFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        const QString sheet = name.section(QLatin1Char('.'), 0, 0);
        const QString table = QFileInfo(name).completeBaseName();
        const bool dotted = name.contains(QLatin1Char('.'));
        QString connect, database, source;
        // The four file types other than Access need a dot in the name. A name like "feesdbf" has
        // kind "dbf" but falls through to the error 0 branch below.
        if (kind == QLatin1String("dbf") && dotted) {
            connect = QStringLiteral("dBASE III;"), database = fileFolder, source = table;
        } else if (kind == QLatin1String("csv") && dotted) {
            connect = QStringLiteral("Text;"), database = fileFolder, source = table + QStringLiteral("#csv");
        } else if (kind == QLatin1String("xls") && dotted) {
            connect = QStringLiteral("Excel 4.0;"), database = path, source = sheet + QLatin1Char('$');
        } else if (kind == QLatin1String("wk1") && dotted) {
            connect = QStringLiteral("Lotus WK1;"), database = path, source = sheet + QLatin1Char(':');
        } else if (kind == QLatin1String("mdb")) {
            const QString chosen = frmTableSelect::Choose(path);
            // "nothing" is the answer frmTableSelect::Choose gives when no table was taken, and it
            // ends the import with a message.
            if (chosen == QLatin1String("nothing")) {
                seam().MsgBox(QStringLiteral("Import Canceled.  Click Ok to return to main browser."));
                return;
            }
            connect = QStringLiteral("Access"), database = path, source = chosen;
        } else {
            // This error has no description, so the catch shows the step text "No file Imported".
            throw dao::Error(0, QString());
        }

        run.step(QStringLiteral("Error Opening ") + path);
        // An Access choice can still be empty, and it is refused before Data4 is bound.
        if (source.isEmpty())
            throw dao::Error(3011, QStringLiteral("No table was chosen."));
        main.Data4.setConnect(connect);
        main.Data4.setReadOnly(true);  // the clerk's file is only read
        main.Data4.setDatabaseName(database);
        main.Data4.setRecordSource(source);
        main.Data4.Refresh();

        // The cursor stays up while rows are read. ImportRows lowers it when it refuses the file,
        // and the success path lowers it below.
        run.raiseCursor();
        run.step(QStringLiteral("Error Reading Data from ") + path);
        if (!ImportRows(path, run))
            return;

        // The source is released before the success message, so the clerk's file is no longer held
        // open while the message shows.
        releaseSource(main.Data4);
        run.lowerCursor();
        run.returnToFolder();
        seam().MsgBox(QStringLiteral("File Imported Successfully"));
        main.RequestReload(2);
        Unload();
    } catch (...) {
        const dao::Error e = dao::trapped();
        // The file goes; the failure names its step alone (a refused file, its refusal); the run gives the folder
        // back and lowers the cursor as it ends.
        if (mainWindow)
            platform::resumeNext([&] { releaseSource(mainWindow->Data4); });
        // A refusal keeps its own text. Any other failure shows only the current step text, or the
        // error's description when no step text is set.
        seam().MsgBox(filegate::isRefusal(e) || run.stepText().isEmpty() ? e.description : run.stepText());
    }
}

bool frmImport::ImportRows(const QString& path, platform::LongRun& run)
{
    // The index k matches columns.value[k]. A negative entry there means the file has no such
    // column.
    static const char* const kColumns[5] = {"S1", "S2", "S3", "S4", "S5"};
    dao::Recordset& rs = platform::forms().get<frmMain>().Data4.Recordset();

    // Columns by their whole names; of "code" and "cpt" the later one.
    QStringList names;
    for (int i = 0; i < rs.FieldCount(); ++i)
        names << rs.Fields(i).Name();
    const userimport::SourceColumns columns = userimport::sourceColumns(names, userimport::Member::Schedules);
    const int code = columns.code;
    const int mod = columns.mod;
    const std::array<int, 5>& value = columns.value;
    // When the code column or every value column is missing, a message is shown and false is
    // returned. The caller then returns without its success message, and no row has been written.
    if (code < 0) {
        seam().MsgBox(QString::fromLatin1(userimport::kNoCodeColumnText));
        run.lowerCursor();
        return false;
    }
    if (!columns.anyValue()) {
        seam().MsgBox(userimport::noValueColumnText(userimport::Member::Schedules));
        run.lowerCursor();
        return false;
    }

    // Commit comes only after every row has been updated. A throw inside the loop leaves before
    // Commit is reached.
    dao::Transaction transaction(g().MainDb);
    QString sql = QStringLiteral("UPDATE ") + dao::quoteIdentifier(g().CurSesTab) + QStringLiteral(" SET ");
    // Only the columns present in the file are set. If only S2 and S4 exist, the statement is
    // "UPDATE t SET S2 = ?, S4 = ? WHERE CODEMOD = ?".
    for (int k = 0, written = 0; k < 5; ++k) {
        if (value[size_t(k)] < 0)
            continue;
        sql += (written++ ? QStringLiteral(", ") : QString()) + QLatin1String(kColumns[k]) + QStringLiteral(" = ?");
    }
    sql += QStringLiteral(" WHERE CODEMOD = ?");
    std::vector<dao::Variant> params;
    for (; !rs.EOF(); rs.MoveNext()) {
        params.clear();
        QString key;
        const dao::Variant c = rs.Fields(code).Value();
        // The code is zero-padded to five characters, and the trimmed modifier is appended. A code
        // of 123 with modifier " 26" gives the key "0012326". A Null code leaves only the modifier
        // in the key.
        if (!c.isNull()) {
            key = dao::CStr(c);
            // A code longer than five characters stops the whole import with error 13, before
            // Commit.
            if (key.size() > 5)
                throw dao::Error(13, QStringLiteral("The code %1 is longer than five characters.").arg(key));
            key = key.rightJustified(5, QLatin1Char('0'));
        }
        if (mod >= 0) {
            const dao::Variant m = rs.Fields(mod).Value();
            if (!m.isNull())
                key += dao::CStr(m).trimmed();
        }
        // Parameters follow the order of the SET list, and the key comes last for the WHERE
        // clause.
        for (int k = 0; k < 5; ++k)
            if (value[size_t(k)] >= 0)
                params.push_back(feeValue(rs.Fields(value[size_t(k)]).Value(), path));
        params.emplace_back(key);
        g().MainDb.Execute(sql, params);
    }
    transaction.Commit();
    // This is reported only after the commit, for the session table just updated.
    db::sessionRowsWritten(g().CurSesTab);
    return true;
}

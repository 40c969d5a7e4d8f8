#include "reports/frmReportz.h"

#include "app/globals.h"
#include "db/parmsrow.h"
#include "main/frmMain.h"
#include "platform/controls/BusyCursor.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Printer.h"
#include "platform/seam/ReportPrint.h"
#include "platform/seam/Seam.h"
#include "reports/reportitems.h"
#include "reports/textreport.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Morvex Reports");
const QString kTooMany = QStringLiteral(
    "There are too many items to print on this report.  Please remove an item from the right side list box.");
constexpr int kPrinterErrorNumber = 482;

// The query column an item prints.
QString columnOf(int item)
{
    return item == 1 ? QStringLiteral("DESC") : item == 22 ? QStringLiteral("USRDF") : reports::reportItemText(item);
}

// The end of a run that printed: the pages printed, and where the report went when it went to a PDF file.
QString printedMessage(int pages, const QString& pdf)
{
    QString text = QString::number(pages) + QStringLiteral(" pages were printed.");
    if (!pdf.isEmpty())
        text += QStringLiteral("\n\nThe report was written to ") + QDir::toNativeSeparators(pdf) + QLatin1Char('.');
    return text;
}

// The last character column a text printed from column `start` reaches; blanks after it do not count.
int reach(int start, const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return end == 0 ? 0 : start - 1 + static_cast<int>(end);
}

// The characters of the report's widest line. Every text of a line starts at its column, or at that column of
// the next line when the text before it runs past: a line reaches as far as its texts do, headings and values
// wider than their columns included.
int widestLine(dao::Recordset& rs, const std::vector<int>& items, int descWidth, int columns, int pages)
{
    std::vector<int> starts;
    int position = 1;
    for (int item : items) {
        starts.push_back(position);
        position += (item == 1 ? descWidth : reports::reportColumn(item).width) + reports::kColumnGap;
    }
    int widest = reach(1, reports::kReportTitle);
    widest = qMax(widest, reach(1, reports::kReportNotice));
    widest = qMax(widest, reach(reports::pageNumberIndent(columns) + 1, QStringLiteral("Page %1").arg(pages)));
    for (std::size_t k = 0; k < items.size(); ++k) {
        for (const char* heading : reports::reportColumn(items[k]).heading)
            widest = qMax(widest, reach(starts[k], QString::fromLatin1(heading)));
    }
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            const QString text =
                reports::columnText(items[k], rs[columnOf(items[k])].Value(), descWidth, k + 1 == items.size());
            widest = qMax(widest, reach(starts[k], text));
        }
    }
    return widest;
}

}  // namespace

void frmReportz::PrintReport()
{
    platform::Printer& printer = seam().printer();
    const reports::PrintSettings settings = reports::readPrintSettings(g().MainDb);
    const std::vector<int> items = chosenItems();
    const int sum = reports::widthSum(items);
    if (sum > settings.columns) {
        seam().MsgBox(kTooMany, vbOKOnly);
        return;
    }
    const int descWidth = reports::descriptionWidth(settings.columns, sum);
    printer.setFontName(reports::printerFontFor(settings.font));
    printer.setFontSize(settings.size);
    printer.setFontBold(false);
    // Every page holds its rows, its head and its foot.
    printer.setPageLines(settings.lines + 10);

    btn(1)->setEnabled(false);
    platform::SetBusyCursor(11);
    auto endRun = [this, &printer] {
        btn(1)->setEnabled(true);
        platform::resumeNext([&] { printer.EndDoc(); });
    };

    const bool tagged = platform::checkValue(chk) > 0;
    QStringList texts;
    for (int row = 0; row < lst(1)->count(); ++row)
        texts << lst(1)->item(row)->text();
    // The report remembered, with the orientation the printer object holds.
    auto storeLastPrint = [&] {
        const int orientation = printer.Orientation() == 1 ? 1 : 2;
        printer.setOrientation(orientation);
        g().MainDb.Execute(QStringLiteral("UPDATE Parms_CL SET Last_Print = ?"),
                           {reports::lastPrintText(txt(0)->text(), txt(1)->text(), tagged, orientation, texts)});
        return orientation;
    };
    int storedOrientation = 0;
    try {
        storedOrientation = storeLastPrint();
    } catch (const dao::Error&) {
        btn(1)->setEnabled(true);
        throw;
    }

    pageCounter = 0;
    lineCounter = 3;
    QString pdf;
    try {
        frmMain& main = platform::forms().get<frmMain>();
        const bool opps = main.showsView(views::KelvaOpps);
        std::vector<dao::Variant> params = {txt(0)->text(), txt(1)->text()};
        if (opps) {
            const db::ParmsRow parms(main.Data2.Recordset());
            params.push_back(parms.value(db::ParmsRow::CARRIER));
            params.push_back(parms.value(db::ParmsRow::Loc));
        }
        dao::Recordset rs =
            g().MainDb.OpenRecordset(reports::reportQuery(g().CurSesTab, opps, tagged, sessionFactors()), params);
        if (rs.EOF()) {
            platform::resumeNext([&] { printer.EndDoc(); });
            platform::SetBusyCursor(0);
            seam().MsgBox(QStringLiteral("No records found with your selections"), vbOKOnly);
            btn(1)->setEnabled(true);
            return;
        }
        rs.MoveLast();
        const int pages = reports::pageCount(rs.RecordCount(), settings.lines);
        // Every column reaches the paper: the type is made small enough for the widest line.
        printer.setLineWidth(widestLine(rs, chosenItems(), descWidth, settings.columns, pages));
        platform::SetBusyCursor(0);
        if (seam().MsgBox(QString::number(pages) + QStringLiteral(" pages will be printed. Continue with printing?"),
                          vbOKCancel, kTitle) == vbCancel) {
            endRun();
            return;
        }
        // Cancelling the printer dialog, or the naming of the PDF file, ends the run: nothing printed, nothing more said.
        if (!platform::choosePrintTarget(seam(), pdf)) {
            endRun();
            return;
        }
        // The printer dialog may have turned the paper: the report is remembered as it prints.
        if (printer.Orientation() != storedOrientation)
            storeLastPrint();
        PrintPages(rs, descWidth, settings.lines, settings.columns);
        printer.EndDoc();
        platform::SetBusyCursor(0);
        btn(1)->setEnabled(true);
        seam().MsgBox(printedMessage(pageCounter, pdf), vbOKOnly, kTitle);
    } catch (const dao::Error& e) {
        // A PDF file is whole or not written at all: whatever failed, the document is given up (no page of it was
        // printed), and the file that was there stays as it was.
        if (!pdf.isEmpty())
            printer.KillDoc();
        const bool pdfFailed = !pdf.isEmpty() && (e.number == kPrinterErrorNumber || e.number == dao::errDiskFull ||
                                                  e.number == dao::errPathAccess);
        if (e.number != kPrinterErrorNumber && !pdfFailed) {
            endRun();
            throw;
        }
        platform::SetBusyCursor(0);
        btn(1)->setEnabled(true);
        if (pdfFailed) {
            seam().MsgBox(e.number == kPrinterErrorNumber ? platform::pdfNotWritten(pdf) : e.description,
                          vbOKOnly + vbExclamation, kTitle);
            return;
        }
        // A document the printer refused printed nothing: that is said as a failure, naming the printer.
        const QString refusal = printer.JobRefusal();
        if (refusal.isEmpty())
            seam().MsgBox(printedMessage(pageCounter, QString()), vbOKOnly, kTitle);
        else
            seam().MsgBox(refusal, vbOKOnly + vbCritical, kTitle);
        platform::resumeNext([&] { printer.EndDoc(); });
    }
}

void frmReportz::PrintPages(dao::Recordset& rs, int descWidth, int lines, int columns)
{
    platform::Printer& printer = seam().printer();
    rs.MoveFirst();
    for (;;) {
        PrintPageHeader(descWidth);
        printer.Print();
        while (!rs.EOF() && lineCounter <= lines) {
            PrintRow(rs, descWidth);
            ++lineCounter;
            rs.MoveNext();
        }
        PrintPageFooter(lines, columns, lineCounter);
        if (rs.EOF())
            break;
        printer.NewPage();
    }
}

// Each column starts where the one before it started, plus its width and the gap.
void frmReportz::PrintRow(dao::Recordset& rs, int descWidth)
{
    platform::Printer& printer = seam().printer();
    const std::vector<int> items = chosenItems();
    int position = 1;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const int item = items[k];
        const bool last = k + 1 == items.size();
        position += (item == 1 ? descWidth : reports::reportColumn(item).width) + reports::kColumnGap;
        printer.Write(reports::columnText(item, rs[columnOf(item)].Value(), descWidth, last));
        if (last)
            printer.Print();
        else
            printer.Tab(position);
    }
}

void frmReportz::PrintPageHeader(int descWidth)
{
    platform::Printer& printer = seam().printer();
    printer.Print();
    printer.Print();
    printer.Print(reports::kReportTitle);
    printer.Print(reports::kReportNotice);
    printer.Print();
    const std::vector<int> items = chosenItems();
    for (int line = 0; line < 3; ++line) {
        int position = 1;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const int item = items[k];
            const QString heading = QString::fromLatin1(reports::reportColumn(item).heading[line]);
            if (k + 1 == items.size()) {
                printer.Print(heading);
                break;
            }
            position += (item == 1 ? descWidth : reports::reportColumn(item).width) + reports::kColumnGap;
            printer.Write(heading);
            printer.Tab(position);
        }
    }
    lineCounter = 3;
}

void frmReportz::PrintPageFooter(int lines, int columns, int counter)
{
    platform::Printer& printer = seam().printer();
    for (int n = counter; n <= lines + 2; ++n)
        printer.Print();
    ++pageCounter;
    printer.Spc(reports::pageNumberIndent(columns));
    printer.Print(QStringLiteral("Page ") + QString::number(pageCounter));
}

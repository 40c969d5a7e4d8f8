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
#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Morvex Reports");
const QString kTooMany = QStringLiteral(
    "There are too many items to print on this report.  Please remove an item from the right side list box.");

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

// The texts of the row the record set stands on, one per chosen item.
QStringList rowTexts(dao::Recordset& rs, const std::vector<int>& items, int descWidth)
{
    QStringList texts;
    for (std::size_t k = 0; k < items.size(); ++k)
        texts << reports::columnText(items[k], rs[columnOf(items[k])].Value(), descWidth, k + 1 == items.size());
    return texts;
}

// The rows laid out as the printing lays them, before anything is printed: the lines each row takes (a value
// wider than its column puts the texts after it on a line of their own), and the characters of the widest line
// but the page-number line. Every text of a line starts at its column, or at that column of the next line when
// the text before it runs past: a line reaches as far as its texts do, headings and values wider than their
// columns included.
struct RunLayout {
    std::vector<int> rowLines;
    int widest = 0;
};
RunLayout layOut(dao::Recordset& rs, const std::vector<int>& items, int descWidth)
{
    const std::vector<int> starts = reports::columnStarts(items, descWidth);
    RunLayout run;
    run.widest = qMax(reach(1, reports::kReportTitle), reach(1, reports::kReportNotice));
    for (std::size_t k = 0; k < items.size(); ++k) {
        for (const char* heading : reports::reportColumn(items[k]).heading)
            run.widest = qMax(run.widest, reach(starts[k], QString::fromLatin1(heading)));
    }
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        const QStringList texts = rowTexts(rs, items, descWidth);
        run.rowLines.push_back(reports::lineCount(starts, texts));
        for (std::size_t k = 0; k < items.size(); ++k)
            run.widest = qMax(run.widest, reach(starts[k], texts[static_cast<qsizetype>(k)]));
    }
    return run;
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
    } catch (...) {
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
        const RunLayout run = layOut(rs, items, descWidth);
        const int pages = reports::pageCount(run.rowLines, settings.lines);
        // Every column reaches the paper: the type is made small enough for the widest line.
        printer.setLineWidth(qMax(
            run.widest, reach(reports::pageNumberIndent(settings.columns) + 1, QStringLiteral("Page %1").arg(pages))));
        // Every page holds its head, its rows and its foot; a row taller than a page's rows has a page of its own,
        // as tall as it needs.
        const int tallest = *std::max_element(run.rowLines.begin(), run.rowLines.end());
        printer.setPageLines(settings.lines + 10 + qMax(0, tallest - settings.lines));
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
    } catch (...) {
        const dao::Error e = dao::trapped();
        // Whatever failed, the document is given up where it stands: nothing of it reaches the printer or is
        // finished later, and a PDF file that was there stays as it was. Only a document the print server took
        // (and then refused) was ever sent.
        printer.KillDoc();
        const bool pdfFailed = !pdf.isEmpty() && (platform::isPrinterError(e) || e.number == dao::errDiskFull ||
                                                  e.number == dao::errPathAccess);
        if (!platform::isPrinterError(e) && !pdfFailed) {
            endRun();
            throw;
        }
        platform::SetBusyCursor(0);
        btn(1)->setEnabled(true);
        if (pdfFailed) {
            seam().MsgBox(platform::isPrinterError(e) ? platform::pdfNotWritten(pdf) : e.description,
                          vbOKOnly + vbExclamation, kTitle);
            return;
        }
        // A document the printer refused printed nothing: that is said as a failure, naming the printer. One that
        // failed between its pages was given up whole, so no page of it was printed.
        const QString refusal = printer.JobRefusal();
        if (refusal.isEmpty())
            seam().MsgBox(printedMessage(0, QString()), vbOKOnly, kTitle);
        else
            seam().MsgBox(refusal, vbOKOnly + vbCritical, kTitle);
        platform::resumeNext([&] { printer.EndDoc(); });
    }
}

void frmReportz::PrintPages(dao::Recordset& rs, int descWidth, int lines, int columns)
{
    platform::Printer& printer = seam().printer();
    const std::vector<int> items = chosenItems();
    const std::vector<int> starts = reports::columnStarts(items, descWidth);
    rs.MoveFirst();
    for (;;) {
        PrintPageHeader(descWidth);
        printer.Print();
        // The line counter counts the lines a row takes, so that the foot stays on its page.
        while (!rs.EOF()) {
            const QStringList texts = rowTexts(rs, items, descWidth);
            const int rowLines = reports::lineCount(starts, texts);
            if (!reports::rowFits(lineCounter, rowLines, lines))
                break;
            PrintRow(starts, texts);
            lineCounter += rowLines;
            rs.MoveNext();
        }
        PrintPageFooter(lines, columns, lineCounter);
        if (rs.EOF())
            break;
        printer.NewPage();
    }
}

// Each text at its column's start; after the last one the line ends.
void frmReportz::PrintRow(const std::vector<int>& starts, const QStringList& texts)
{
    platform::Printer& printer = seam().printer();
    for (qsizetype k = 0; k < texts.size(); ++k) {
        printer.Write(texts[k]);
        if (k + 1 == texts.size())
            printer.Print();
        else
            printer.Tab(starts[static_cast<std::size_t>(k) + 1]);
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
    const std::vector<int> starts = reports::columnStarts(items, descWidth);
    for (int line = 0; line < 3; ++line) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            const QString heading = QString::fromLatin1(reports::reportColumn(items[k]).heading[line]);
            if (k + 1 == items.size()) {
                printer.Print(heading);
                break;
            }
            printer.Write(heading);
            printer.Tab(starts[k + 1]);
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

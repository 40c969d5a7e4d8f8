#include "platform/seam/ReportPrint.h"

#include "platform/dao/Error.h"
#include "platform/forms/guarded.h"
#include "platform/report/ReportDocument.h"
#include "platform/seam/Printer.h"
#include "platform/seam/Seam.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

const QString kSavePdfTitle = QStringLiteral("Save Report As PDF");

// Spelled whole: a constant of another file may not be made yet when this one is.
const QString kNoPrinterPdf =
    QStringLiteral("No printer is set up on this computer.\n\nDo you want to write the report to a PDF file instead?");

QString askPdfFile(Seam& s)
{
    Printer& printer = s.printer();
    QString proposed = printer.namedPdf().isEmpty() ? printer.outputFile() : printer.namedPdf();
    for (;;) {
        const QFileInfo last(proposed);
        FileDialogState state;
        state.DialogTitle = kSavePdfTitle;
        state.Filter = QStringLiteral("PDF (*.pdf)|*.pdf");
        state.FileName = proposed.isEmpty() ? QStringLiteral("Report.pdf") : last.fileName();
        state.InitDir = proposed.isEmpty() ? QDir::homePath() : last.absolutePath();
        // The question about an existing file is asked below, about the name that will be written.
        state.Flags = cdlOFNHideReadOnly | cdlOFNPathMustExist;
        if (!s.FileDialog(FileDialogKind::Save, state))
            return QString();
        QString file = QDir::fromNativeSeparators(state.FileName);
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            file += QStringLiteral(".pdf");
        proposed = file;
        const QFileInfo target(file);
        if ((target.exists() || target.isSymLink()) &&
            s.MsgBox(QDir::toNativeSeparators(file) + QStringLiteral(" already exists.\nDo you want to replace it?"),
                     vbYesNo + vbExclamation + vbDefaultButton2, QStringLiteral("Confirm Save As")) != vbYes)
            continue;
        printer.setOutputFile(file);
        printer.setNamedPdf(file);
        return file;
    }
}

QString pdfNotWritten(const QString& pdf)
{
    return QStringLiteral("The report could not be written to %1.").arg(QDir::toNativeSeparators(pdf));
}

bool choosePrintTarget(Seam& s, QString& pdf)
{
    pdf.clear();
    Printer& printer = s.printer();
    if (!printer.PdfTarget()) {
        // A printer that writes into a file of its own is chosen in the dialog; so is a system printer, where there
        // is one. Without any the clerk is asked at each print, whatever the print before was told.
        const QString output = printer.outputFile();
        const bool ownFile = !output.isEmpty() && output != printer.namedPdf();
        if (ownFile || !s.PrinterNames().isEmpty())
            return s.PrinterDialog();
        if (s.MsgBox(kNoPrinterPdf, vbYesNo + vbExclamation) != vbYes)
            return false;
    }
    pdf = askPdfFile(s);
    return !pdf.isEmpty();
}

bool printPreviewedReport(Seam& s, const report::Document& document)
{
    // A print server's refusal is told only for this print's own job, never one left from an earlier print.
    bool sent = false;
    try {
        Printer& printer = s.printer();
        // The report's pages are laid out upright: the printer dialog opens on the paper chosen last, upright, and
        // the sheet chosen in it is this print's alone. The text reports keep their own.
        struct KeepSheet {
            Printer& printer;
            const QPageSize paper = printer.Paper();
            const int orientation = printer.Orientation();
            ~KeepSheet()
            {
                cleanUp([this] {
                    printer.setPaper(paper);
                    printer.setOrientation(orientation);
                });
            }
        } keep{printer};
        printer.setOrientation(1);
        QString pdf;
        if (!choosePrintTarget(s, pdf))
            return false;
        if (pdf.isEmpty()) {
            sent = true;
            printer.PrintDocument(document);
            return true;
        }
        document.writePdf(pdf);
        s.MsgBox(QStringLiteral("The report was written to %1.").arg(QDir::toNativeSeparators(pdf)), vbOKOnly);
        return true;
    } catch (...) {
        const dao::Error e = dao::trapped();
        const QString refusal = sent ? s.printer().JobRefusal() : QString();
        if (refusal.isEmpty())
            s.MsgBox(e.description, vbOKOnly);
        else
            s.MsgBox(refusal, vbOKOnly + vbCritical);
        return false;
    }
}

}  // namespace platform

#pragma once

#include <QString>

namespace platform {

class Seam;
namespace report {
class Document;
}

// Where the program prints a report: on the system printer the clerk chose last (the printer dialog, the print
// settings), or into a PDF file the clerk names at each print.

// The dialog in which the clerk names the PDF file.
extern const QString kSavePdfTitle;

// Where the system has no printer: the clerk is told so and asked whether the report goes to a PDF file instead.
extern const QString kNoPrinterPdf;

// Asks for the PDF file a report is written to. A name without ".pdf" gets it, and only then, when a file of that
// name is there, the clerk is asked whether to replace it (No shows the dialog again). Empty when the clerk
// cancelled; otherwise the full path as the seam's dialog gives it, which the questions and messages name, and
// which the printer object keeps and proposes the next time. Whether the
// file may be written at all is the writer's to say when it writes.
QString askPdfFile(Seam& s);

// "The report could not be written to <pdf>.": a PDF given up for a cause the disk did not name.
QString pdfNotWritten(const QString& pdf);

// Asks where a report prints, as every print of the program does: the PDF file (askPdfFile) when the print settings
// send prints to one, else the seam's printer dialog. Where the system has no printer the clerk is asked
// (kNoPrinterPdf) whether this print goes to a PDF file; No ends the print, and the next print asks again. False when
// the clerk cancelled or said No; `pdf` is the PDF file, empty for a printer.
bool choosePrintTarget(Seam& s, QString& pdf);

// Print in a report's preview: the printer dialog of the seam and the printer the clerk chose there, the report
// placed on the sheet chosen there for this print only (the dialog opens on the paper chosen last, upright), or a PDF
// file named as above and written through the program's writer of the clerk's files, which is then named in a
// message as the text reports name it. A failure (a refused file, a file the disk did not take whole, a printer
// or print server that refuses the report) is told in a message box. True when the report was printed or
// written.
bool printPreviewedReport(Seam& s, const report::Document& document);

}  // namespace platform

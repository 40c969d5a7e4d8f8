#pragma once

#include "platform/dao/Error.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace platform {

class PdfFile;
class Progress;

namespace report {
class Document;
}

// The number of the printer error, which a document that cannot be started or continued fails with.
inline constexpr int kPrinterError = 482;
// dao::Error 482 "Printer error".
dao::Error printerError();
bool isPrinterError(const dao::Error& e);
// The system has no printer at all.
extern const QString kNoPrinter;

// The file Qt's engine spools a printer's document to while it is written, in the temporary folder, and the
// descriptor it holds it by (fd -1: none). Qt hands it to the print server at the end of the document and then
// removes it; a document given up never gets there, and the printer removes it itself.
struct SpoolFile {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

// What the printer dialog chose of the job besides the printer and its sheet: the copies and whether they are
// collated, the sides printed, and the print server's options of the job (its Properties: pages per sheet and their
// order, banner pages, when and how urgently it prints, the printer's own settings). Every document sent to a
// system printer is sent with them.
struct PrintJob {
    int copies = 1;
    bool collate = true;
    int duplex = -1;            // QPrinter::DuplexMode; -1: the printer's own
    QStringList serverOptions;  // name, value, name, value, ...

    // The job a printer is set up for (the dialog's, once accepted); a page range or page set is never taken: every
    // document prints whole.
    static PrintJob of(QPrinter& printer);
    // Sets `printer` up for the job.
    void applyTo(QPrinter& printer) const;
};

// The program's text-line printer: a font, an orientation, lines printed top to bottom, new pages and
// the end of the document. The document begins with the first thing printed. A failure to start or
// continue the document throws printerError(). A PDF file is written beside the file named and takes its
// place at the end of the document only when all of it reached the disk (PdfFile.h): one of the program's own
// files is refused when the document begins, and again before it is replaced. Each page goes to the disk as
// the next one starts: a PDF that fails is given up at that page, and its failure thrown in the disk's words.
class Printer {
public:
    // outputPdf empty: the system printer; otherwise the PDF file the documents are written to.
    explicit Printer(QString outputPdf = QString());
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    QStringList Fonts() const;
    int FontCount() const { return static_cast<int>(Fonts().size()); }
    QString FontName() const { return fontName_; }
    void setFontName(const QString& name) { fontName_ = name; }
    double FontSize() const { return fontSize_; }
    void setFontSize(double points) { fontSize_ = points; }
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool bold) { fontBold_ = bold; }
    int Orientation() const { return orientation_; }  // 1 portrait, 2 landscape
    void setOrientation(int orientation) { orientation_ = orientation == 2 ? 2 : 1; }
    // The paper the pages are laid out on, as the printer dialog chose it; US Letter until then.
    QPageSize Paper() const { return paper_; }
    void setPaper(const QPageSize& paper) { paper_ = paper.isValid() ? paper : QPageSize(QPageSize::Letter); }
    // The system printer the document goes to (the printer dialog's choice); empty: the default printer. Another
    // printer than the one the job was chosen for prints the job as that printer sets it up.
    QString PrinterName() const { return printerName_; }
    void setPrinterName(const QString& name)
    {
        if (name != printerName_)
            job_ = PrintJob();
        printerName_ = name;
    }
    // The job every document on a system printer is sent as (PrintJob): the printer dialog's choice.
    const PrintJob& Job() const { return job_; }
    // Prints go to a PDF file the person names at each print, not to a system printer.
    bool PdfTarget() const { return pdfTarget_; }
    void setPdfTarget(bool on) { pdfTarget_ = on; }
    // The printer dialog's answer, a dialog result code: accepted, the system printer chosen in it becomes the one
    // the document goes to, in place of a PDF file, with the job chosen for it; rejected (Cancel, Escape, the close
    // box), nothing changes. Returns whether it was accepted.
    bool takePrinterDialogAnswer(int dialogResult, const QString& chosenPrinter, const PrintJob& job = PrintJob());
    // Lines every page must hold: the font's line spacing, and when needed its size, shrink until that many
    // lines fit the printable height (0: the font's own spacing).
    void setPageLines(int lines) { pageLines_ = qMax(0, lines); }
    int PageLines() const { return pageLines_; }
    // Characters of the widest line the document prints: the font's size shrinks until that many characters fit
    // the printable width, so that no column is cut at the paper's edge (0: the font's own size).
    void setLineWidth(int characters) { lineWidth_ = qMax(0, characters); }
    int LineWidth() const { return lineWidth_; }
    // Starting page n of a document fails, as a printer that stops there fails (0: never).
    void failAtPage(int n) { failAtPage_ = n; }
    // Why the print server refused the last document sent to a system printer, naming the printer and in the
    // server's own words ("Destination \"PDF2\" is not accepting jobs."), or that the system has no printer, as
    // the clerk reads it; empty when the document was taken.
    QString JobRefusal() const { return refusal_; }

    // Writes text at the current position without ending the line.
    void Write(const QString& text);
    // Spc(n): n blanks.
    void Spc(int n) { Write(QString(qMax(0, n), QLatin1Char(' '))); }
    // Tab(n): on to character column n (1-based); when the line already stands past it, column n of the next line.
    void Tab(int n);
    // Writes text and ends the line.
    void Print(const QString& text = QString());
    void NewPage();
    // Ends the document and sends it; a document the print server refuses throws the printer error, with
    // JobRefusal() telling why.
    void EndDoc();
    // Ends the document without sending it: nothing of it reaches the print server or the disk, nothing of it is
    // finished, and no file it was written to stays; a file of the PDF's name stays as it was.
    void KillDoc();
    // Prints a whole report document where the text goes, the system printer on its paper and in its orientation
    // or the PDF file (outputFile) on the report's own US Letter pages, upright, as EndDoc sends and answers it. A
    // page that fails gives the document up there, as every step of the text does: nothing of it is sent or
    // finished. `progress`, where one watches, counts the pages as they are drawn.
    void PrintDocument(const report::Document& document, Progress* progress = nullptr);

    // Printable height of a page and the height of a line of text in the current font, in twips.
    int ScaleHeight();
    int TextHeight();

    int Page() const { return page_; }
    // Every page printed since the object was made, as its text lines.
    const std::vector<QStringList>& printedPages() const { return pages_; }
    // Where PDF output goes; empty for the system printer.
    void setOutputFile(const QString& pdf) { outputPdf_ = pdf; }
    QString outputFile() const { return outputPdf_; }
    // The PDF file the clerk named at a print last (askPdfFile), proposed at the next one; output into it is that
    // print's, not a printer's.
    void setNamedPdf(const QString& pdf) { namedPdf_ = pdf; }
    QString namedPdf() const { return namedPdf_; }

private:
    // Runs one step of the document: a step that fails, whatever the cause (the disk, the printer, no memory),
    // gives the document up there (KillDoc), so that nothing of it is finished later.
    template <class Step>
    void drawing(Step&& step);
    void begin();
    // Begins a document on the PDF file or the system printer, on sheets of `paper` in `orientation`: within the
    // margins the text keeps, or the whole sheet (a report's pages place themselves on it).
    void open(const QPageSize& paper, QPageLayout::Orientation orientation, bool wholeSheet);
    // Ends the sheet being drawn and starts the next: the one ended goes to the disk now, and a page the printer or
    // the disk refuses fails the document there.
    void nextSheet();
    void applyFont();
    void flushLine();
    // Ends the page and starts the next one; the line being written stays pending.
    void startPage();

    // Points `printer` at the system printer the text goes to; one the print server does not know, and a system
    // without any printer, are refused (JobRefusal) with the printer error.
    void direct(QPrinter& printer);
    // Keeps why the print server refused the document (JobRefusal).
    void refuse(const QString& printerName, const QString& cause);
    // What the document is painted on: the PDF file or the printer.
    QPagedPaintDevice& device();
    // A failure of the document: a PDF file is given up, and its disk's cause thrown; otherwise the printer
    // error.
    [[noreturn]] void fail();
    // Asks the print server, after a document was sent to `printer`, whether it took it (null: a PDF file, which
    // takes every document).
    void checkJob(const QPrinter* printer);
    // The PDF file the document goes to; empty for a system printer.
    QString pdfFile() const { return outputPdf_; }

    // A document given up: its spool file (SpoolFile) removed and its descriptor closed, nothing sent.
    void dropSpool();
    // The room the end of the document takes, kept from its start (keepEndRoom throws std::bad_alloc where it
    // cannot be had) and given back just before the end, or when the document is given up.
    void keepEndRoom();
    void freeEndRoom();

    QString outputPdf_;
    QString namedPdf_;
    QString printerName_;
    PrintJob job_;
    int failAtPage_ = 0;
    QString refusal_;
    bool pdfTarget_ = false;
    int pageLines_ = 0;
    int lineWidth_ = 0;
    int lineHeight_ = 0;  // device units, set with the font
    QString fontName_ = QStringLiteral("Courier");
    double fontSize_ = 10;
    bool fontBold_ = false;
    int orientation_ = 1;
    QPageSize paper_ = QPageSize(QPageSize::Letter);
    std::unique_ptr<PdfFile> pdf_;  // the PDF file the document goes to
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    SpoolFile spool_;
    void* endRoom_ = nullptr;
    QString line_;
    int y_ = 0;
    int page_ = 0;
    std::vector<QStringList> pages_;
};

// The printers the system has set up, by name.
QStringList systemPrinterNames();

}  // namespace platform

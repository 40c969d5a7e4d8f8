#include "platform/seam/Printer.h"

#include "platform/dao/Error.h"
#include "platform/files/PdfFile.h"
#include "platform/files/filegate.h"
#include "platform/report/ReportDocument.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <dlfcn.h>

namespace platform {

dao::Error printerError()
{
    return dao::Error(kPrinterError, QStringLiteral("Printer error"));
}

bool isPrinterError(const dao::Error& e)
{
    return e.number == kPrinterError;
}

const QString kNoPrinter = QStringLiteral("No printer is set up on this computer.");

namespace {

// The CUPS library where Qt's printing has loaded it, asked by name; null without it: then there is no print
// server to ask.
void* loadedCups()
{
    return dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
}

// What the print server answered the job just sent, when it refused it: Qt hands a document to CUPS without
// looking at the answer, so a job the queue does not accept would pass for printed. The CUPS library keeps the
// answer to the last request of the thread: read after a job, it is the job's own; read after Qt set a printer
// up, the server's answer about that printer.
QString printServerRefusal()
{
    void* cups = loadedCups();
    if (!cups)
        return QString();
    QString cause;
    using LastError = int (*)();
    using LastErrorString = const char* (*)();
    auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
    auto lastErrorString = reinterpret_cast<LastErrorString>(dlsym(cups, "cupsLastErrorString"));
    // IPP status codes from 0x0400 on are the client's and the server's errors.
    constexpr int firstError = 0x0400;
    if (lastError && lastError() >= firstError) {
        const char* text = lastErrorString ? lastErrorString() : nullptr;
        cause = text && *text ? QString::fromLocal8Bit(text)
                              : QStringLiteral("error 0x%1").arg(lastError(), 4, 16, QLatin1Char('0'));
    }
    dlclose(cups);
    return cause;
}
}  // namespace

QStringList systemPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

Printer::Printer(QString outputPdf) : outputPdf_(std::move(outputPdf)) {}

Printer::~Printer()
{
    if (!painter_ || !painter_->isActive())
        return;
    // A document still open as the process ends is one the run never ended: it is let go as it stands,
    // unfinished; ending it would draw with fonts already gone.
    if (!QCoreApplication::instance()) {
        (void)painter_.release();
        (void)printer_.release();
        (void)pdf_.release();
        return;
    }
    try {
        KillDoc();
    } catch (...) {
        // Given up as far as it could be.
    }
}

template <class Step>
void Printer::drawing(Step&& step)
{
    try {
        step();
    } catch (...) {
        try {
            KillDoc();
        } catch (...) {
            // What cannot be given up tidily is still not finished.
        }
        throw;
    }
}

QStringList Printer::Fonts() const
{
    return QFontDatabase::families();
}

void Printer::begin()
{
    if (painter_ && painter_->isActive())
        return;
    refusal_.clear();
    pdf_.reset();
    printer_.reset();
    if (!pdfFile().isEmpty()) {
        pdf_ = std::make_unique<PdfFile>(pdfFile());
    } else {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        direct(*printer_);
    }
    QPagedPaintDevice& device = this->device();
    device.setPageSize(paper_);
    device.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    device.setPageOrientation(orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (failAtPage_ == 1)
        fail();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device))
        fail();
    applyFont();
    y_ = 0;
    page_ = 1;
    pages_.emplace_back();
}

QPagedPaintDevice& Printer::device()
{
    if (pdf_)
        return pdf_->pdf();
    return *printer_;
}

void Printer::fail()
{
    const dao::Error why = pdf_ && pdf_->failed() ? pdf_->failure() : printerError();
    KillDoc();
    throw why;
}

void Printer::KillDoc()
{
    if (std::unique_ptr<QPainter> painter = std::move(painter_); painter && painter->isActive()) {
        try {
            painter->end();
        } catch (...) {
            // A document that cannot even be ended (no memory left for it) is let go as it stands: the painter,
            // half ended, is never used again nor ended a second time.
            (void)painter.release();
        }
    }
    pdf_.reset();
    printer_.reset();
    line_.clear();
    page_ = 0;
}

void Printer::applyFont()
{
    QFont font(fontName_);
    double size = fontSize_ > 0 ? fontSize_ : 10;
    font.setPointSizeF(size);
    font.setBold(fontBold_);
    font.setStyleHint(QFont::TypeWriter);
    painter_->setFont(font);
    const QRect page = painter_->viewport();
    lineHeight_ = painter_->fontMetrics().height();
    // Too tall for a page of that many lines: a smaller size, whose lines are then spaced evenly.
    const bool tooTall = pageLines_ > 0 && lineHeight_ * pageLines_ > page.height();
    const double pitch = tooTall ? qMax(1, page.height() / pageLines_) : 0;
    // Too wide for the widest line: a smaller size still, so that every column reaches the paper. The lines
    // keep their spacing, and the pages the lines they were counted for.
    auto shrink = [&] {
        const QFontMetricsF metrics(painter_->font(), painter_->device());
        double factor = 1;
        if (tooTall && metrics.height() > pitch)
            factor = pitch / metrics.height();
        const double width = metrics.horizontalAdvance(QLatin1Char('M')) * lineWidth_;
        if (width > page.width())
            factor = qMin(factor, page.width() / width);
        return factor;
    };
    for (int tries = 0; tries < 8; ++tries) {
        const double factor = shrink();
        if (factor >= 1)
            break;
        size *= factor * 0.98;
        font.setPointSizeF(qMax(0.5, size));
        painter_->setFont(font);
    }
    if (tooTall)
        lineHeight_ = static_cast<int>(pitch);
}

void Printer::Write(const QString& text)
{
    drawing([&] {
        begin();
        line_ += text;
    });
}

void Printer::Tab(int n)
{
    drawing([&] {
        begin();
        const int column = qMax(1, n) - 1;
        if (line_.size() > column)
            flushLine();
        line_ += QString(column - line_.size(), QLatin1Char(' '));
    });
}

void Printer::Print(const QString& text)
{
    drawing([&] {
        Write(text);
        flushLine();
    });
}

void Printer::flushLine()
{
    applyFont();
    // A line that does not fit goes to the top of the next page.
    if (y_ + lineHeight_ > painter_->viewport().height() && !pages_.back().isEmpty())
        startPage();
    painter_->drawText(0, y_ + painter_->fontMetrics().ascent(), line_);
    pages_.back().push_back(line_);
    y_ += lineHeight_;
    line_.clear();
}

void Printer::startPage()
{
    // The page just ended goes to the disk now: a PDF file the disk refuses stops the run at that page.
    if (failAtPage_ == page_ + 1 || !device().newPage() || (pdf_ && !pdf_->endPage()))
        fail();
    y_ = 0;
    ++page_;
    pages_.emplace_back();
}

void Printer::NewPage()
{
    drawing([&] {
        begin();
        if (!line_.isEmpty())
            flushLine();
        startPage();
    });
}

bool Printer::takePrinterDialogAnswer(int dialogResult, const QString& chosenPrinter)
{
    if (dialogResult != QDialog::Accepted)
        return false;
    setPrinterName(chosenPrinter);
    setPdfTarget(false);
    setOutputFile(QString());
    return true;
}

void Printer::EndDoc()
{
    if (!painter_ || !painter_->isActive())
        return;
    if (!line_.isEmpty())
        drawing([&] { flushLine(); });
    const bool ok = painter_->end();
    painter_.reset();
    page_ = 0;
    if (!ok)
        fail();
    // A PDF file takes its name's place once whole; a document for a system printer is then answered by the print
    // server.
    if (const std::unique_ptr<PdfFile> pdf = std::move(pdf_))
        pdf->commit();
    const std::unique_ptr<QPrinter> printer = std::move(printer_);
    if (!pdfTarget_ || outputPdf_.isEmpty())
        checkJob(printer.get());
}

void Printer::PrintDocument(const report::Document& document)
{
    refusal_.clear();
    if (failAtPage_ == 1)
        throw printerError();
    if (!pdfFile().isEmpty()) {
        document.writePdf(pdfFile());
        checkJob(nullptr);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    direct(printer);
    document.print(printer, paper_, orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    checkJob(&printer);
}

void Printer::direct(QPrinter& printer)
{
    // Without a printer Qt would lay the document out for a PDF file of no name, which no painter can begin: the
    // clerk reads that there is no printer, and nothing is drawn.
    if (systemPrinterNames().isEmpty()) {
        refusal_ = QStringLiteral("No printer is set up on this computer; nothing was printed.");
        fail();
    }
    if (!printerName_.isEmpty())
        printer.setPrinterName(printerName_);
    // For a name the print server no longer knows (a queue removed since it was chosen, also while its dialog was
    // open) Qt keeps the printer it had, the default one: the document goes to the printer chosen or to none.
    if (!printerName_.isEmpty() && printer.printerName() != printerName_) {
        const QString cause = printServerRefusal();
        refuse(printerName_, cause.isEmpty() ? QStringLiteral("The printer or class does not exist.") : cause);
        fail();
    }
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        refusal_ = QStringLiteral("No printer is chosen and the computer has no default printer; nothing was printed.");
        fail();
    }
}

void Printer::refuse(const QString& printerName, const QString& cause)
{
    refusal_ = QStringLiteral("The printer %1 refused the report; nothing was printed.\n\nThe print server says: %2")
                   .arg(printerName.isEmpty() ? QStringLiteral("(the default printer)") : printerName, cause);
}

void Printer::checkJob(const QPrinter* printer)
{
    refusal_.clear();
    const QString cause = printer ? printServerRefusal() : QString();
    if (cause.isEmpty())
        return;
    refuse(printer->printerName(), cause);
    throw printerError();
}

int Printer::ScaleHeight()
{
    QPrinter probe(QPrinter::HighResolution);
    probe.setPageSize(paper_);
    probe.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    probe.setPageOrientation(orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QRectF page = probe.pageLayout().paintRect(QPageLayout::Inch);
    return static_cast<int>(page.height() * 1440);
}

int Printer::TextHeight()
{
    QFont font(fontName_);
    font.setPointSizeF(fontSize_ > 0 ? fontSize_ : 10);
    font.setBold(fontBold_);
    QFontMetricsF metrics(font);
    // Screen metrics are in pixels at the screen's resolution; a point is 20 twips.
    return static_cast<int>(metrics.height() * 72.0 / metrics.fontDpi() * 20.0 + 0.5);
}

}  // namespace platform

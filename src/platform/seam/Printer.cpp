#include "platform/seam/Printer.h"

#include "platform/Progress.h"
#include "platform/dao/Error.h"
#include "platform/files/PdfFile.h"
#include "platform/files/filegate.h"
#include "platform/report/ReportDocument.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <algorithm>
#include <cctype>
#include <climits>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <utility>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether `name` is one the print server's library gives the file a document is spooled to: hexadecimal digits
// only (the process's number and a count).
bool spoolName(const char* name)
{
    std::size_t n = 0;
    for (; name[n] != '\0'; ++n)
        if (!std::isxdigit(static_cast<unsigned char>(name[n])))
            return false;
    return n >= 8;
}

// Finds the spool file that the start of a painter on a printer opens (SpoolFile), however the start ends.
// Everything it needs is taken before the start, so that it finds the file with no memory left.
class SpoolSearch {
public:
    explicit SpoolSearch(bool printer)
    {
        if (!printer)
            return;
        dir_ = ::opendir("/proc/self/fd");
        if (!dir_)
            return;
        while (const dirent* entry = ::readdir(dir_)) {
            struct stat st {};
            const int fd = descriptor(entry);
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                before_.emplace_back(st.st_dev, st.st_ino);
        }
        found_.path.reserve(PATH_MAX);
    }
    ~SpoolSearch()
    {
        if (dir_)
            ::closedir(dir_);
    }
    SpoolSearch(const SpoolSearch&) = delete;
    SpoolSearch& operator=(const SpoolSearch&) = delete;

    // Into `spool`: the regular file open now and not before, made by the process's user, of one link, named as
    // the print server's library names a spool file.
    void find(SpoolFile& spool)
    {
        if (!dir_)
            return;
        ::rewinddir(dir_);
        while (const dirent* entry = ::readdir(dir_)) {
            struct stat st {};
            const int fd = descriptor(entry);
            if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
                st.st_uid != ::geteuid() ||
                std::find(before_.begin(), before_.end(), std::pair(st.st_dev, st.st_ino)) != before_.end())
                continue;
            char link[32];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            char path[PATH_MAX];
            const ssize_t n = ::readlink(link, path, sizeof path - 1);
            if (n <= 0)
                continue;
            path[n] = '\0';
            const char* slash = std::strrchr(path, '/');
            if (!slash || !spoolName(slash + 1))
                continue;
            found_.fd = fd;
            found_.device = st.st_dev;
            found_.inode = st.st_ino;
            found_.path.assign(path, std::size_t(n));
            std::swap(spool, found_);
            return;
        }
    }

private:
    // The descriptor an entry of /proc/self/fd names; -1 for the listing's own and for "." and "..".
    int descriptor(const dirent* entry) const
    {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        return end == entry->d_name || *end != '\0' || fd == ::dirfd(dir_) ? -1 : int(fd);
    }

    DIR* dir_ = nullptr;
    std::vector<std::pair<dev_t, ino_t>> before_;  // the regular files open before the start
    SpoolFile found_;
};

// The memory the toolkit's end of a document may take: it embeds the fonts, compresses and writes the index, and
// with too little memory left it crashes there rather than fail.
constexpr std::size_t kEndRoom = std::size_t(4) << 20;

// A device whose painter was let go without ending its engine: no painter holds it any more, so that it can be
// deleted quietly.
struct LetGo : QPaintDevice {
    static void release(QPaintDevice& device) { device.*(&LetGo::painters) = 0; }
};
// The printers whose document was given up, kept with what their engines still hold (about 50 KB each) until the
// process ends: the toolkit offers no way to drop a printer's document that frees them. With no memory left even
// for the list, the printer is let go as it stands.
void keepGivenUp(std::unique_ptr<QPrinter> printer) noexcept
{
    static auto* const kept = new (std::nothrow) std::vector<QPrinter*>;
    try {
        if (kept)
            kept->push_back(printer.get());
    } catch (...) {
        // Not listed: only the memory stays taken.
    }
    (void)printer.release();
}
}  // namespace

QStringList systemPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

Printer::Printer(QString outputPdf) : outputPdf_(std::move(outputPdf)) {}

Printer::~Printer()
{
    freeEndRoom();
    if (!painter_ || !painter_->isActive())
        return;
    // A document still open as the process ends is one the run never ended: it is let go as it stands,
    // unfinished, as its fonts are already gone; only its files are taken away.
    if (!QCoreApplication::instance()) {
        (void)painter_.release();
        (void)printer_.release();
        dropSpool();
        if (pdf_)
            pdf_->leave();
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
    open(paper_, orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, false);
    applyFont();
    y_ = 0;
    pages_.emplace_back();
}

void Printer::open(const QPageSize& paper, QPageLayout::Orientation orientation, bool wholeSheet)
{
    refusal_.clear();
    pdf_.reset();
    printer_.reset();
    if (!pdfFile().isEmpty()) {
        pdf_.reset(new PdfFile(pdfFile()));
        // A report's pages are placed in twips: a PDF file of them is written at that resolution.
        if (wholeSheet)
            pdf_->pdf().setResolution(1440);
    } else {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        direct(*printer_);
    }
    QPagedPaintDevice& device = this->device();
    device.setPageSize(paper.isValid() ? paper : QPageSize(QPageSize::Letter));
    if (!wholeSheet)
        device.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    else if (printer_)
        printer_->setFullPage(true);
    else
        device.setPageMargins(QMarginsF());
    device.setPageOrientation(orientation);
    if (failAtPage_ == 1)
        fail();
    keepEndRoom();
    painter_ = std::make_unique<QPainter>();
    // The print server's part of Qt spools the document to a file of its own in the temporary folder, which it
    // hands to the server at the end of the document and then removes; a document given up never ends there.
    SpoolSearch search(printer_ != nullptr);
    bool begun = false;
    try {
        begun = painter_->begin(&device);
    } catch (...) {
        search.find(spool_);
        throw;
    }
    search.find(spool_);
    if (!begun)
        fail();
    page_ = 1;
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
        // Ending the painter would finish the document (its fonts embedded, its index written: memory that may
        // have just run out) and, for a printer, hand it to the print server. Its engine is stopped first, so
        // that the painter lets the document go as it stands: the device, deleted below, frees what it held. A
        // printer's engine is the exception: stopped before its end, it never frees the file object it spooled
        // through (dropSpool closes its descriptor) nor that object's buffers, so the printer is kept with them
        // for the rest of the run (keepGivenUp) rather than deleted without them.
        QPaintDevice* device = painter->device();
        painter->paintEngine()->setActive(false);
        painter->end();
        if (device)
            LetGo::release(*device);
        if (printer_)
            keepGivenUp(std::move(printer_));
    }
    dropSpool();
    freeEndRoom();
    // Given up: the staged PDF file is taken away, a file of its name stays as it was.
    pdf_.reset();
    printer_.reset();
    line_.clear();
    page_ = 0;
}

void Printer::keepEndRoom()
{
    if (endRoom_)
        return;
    // Address space only: nothing of it is touched, so that it costs no memory while it is kept.
    void* room = ::mmap(nullptr, kEndRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        throw std::bad_alloc();
    endRoom_ = room;
}

void Printer::freeEndRoom()
{
    if (!endRoom_)
        return;
    ::munmap(endRoom_, kEndRoom);
    endRoom_ = nullptr;
}

void Printer::dropSpool()
{
    if (spool_.fd < 0)
        return;
    // The file is removed only while its name is still the file the document was spooled to; the descriptor, which
    // Qt's engine is deleted without closing (or closed already, when its end failed), is closed while it is still
    // that file's.
    struct stat named {};
    if (::lstat(spool_.path.c_str(), &named) == 0 && named.st_dev == spool_.device && named.st_ino == spool_.inode)
        ::unlink(spool_.path.c_str());
    struct stat open {};
    if (::fstat(spool_.fd, &open) == 0 && open.st_dev == spool_.device && open.st_ino == spool_.inode)
        ::close(spool_.fd);
    spool_ = SpoolFile();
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
    nextSheet();
    y_ = 0;
    pages_.emplace_back();
}

void Printer::nextSheet()
{
    // The page just ended goes to the disk now: a PDF file the disk refuses stops the run at that page.
    if (failAtPage_ == page_ + 1 || !device().newPage() || (pdf_ && !pdf_->endPage()))
        fail();
    ++page_;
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

namespace {

// The toolkit's key of a printer's print-server options (name, value, name, value, ...).
constexpr auto kServerOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

}  // namespace

PrintJob PrintJob::of(QPrinter& printer)
{
    PrintJob job;
    job.copies = qMax(1, printer.copyCount());
    job.collate = printer.collateCopies();
    job.duplex = printer.duplex();
    const QStringList options = printer.printEngine()->property(kServerOptions).toStringList();
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        if (options[i] != QLatin1String("page-ranges") && options[i] != QLatin1String("page-set"))
            job.serverOptions << options[i] << options[i + 1];
    return job;
}

void PrintJob::applyTo(QPrinter& printer) const
{
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    if (duplex >= 0)
        printer.setDuplex(static_cast<QPrinter::DuplexMode>(duplex));
    printer.printEngine()->setProperty(kServerOptions, serverOptions);
}

bool Printer::takePrinterDialogAnswer(int dialogResult, const QString& chosenPrinter, const PrintJob& job)
{
    if (dialogResult != QDialog::Accepted)
        return false;
    setPrinterName(chosenPrinter);
    job_ = job;
    setPdfTarget(false);
    setOutputFile(QString());
    return true;
}

void Printer::EndDoc()
{
    if (!painter_ || !painter_->isActive())
        return;
    // Ended, the document is finished and, for a printer, handed to the print server, which removes its spool
    // file; one that fails on the way is given up where it stands.
    bool ok = false;
    drawing([&] {
        if (!line_.isEmpty())
            flushLine();
        freeEndRoom();
        ok = painter_->end();
    });
    painter_.reset();
    page_ = 0;
    // Not ended, the document was not handed to the print server: what it spooled is dropped with it.
    if (!ok)
        fail();
    spool_ = SpoolFile();
    // A PDF file takes its name's place once whole; a document for a system printer is then answered by the print
    // server.
    if (const std::unique_ptr<PdfFile> pdf = std::move(pdf_))
        pdf->commit();
    const std::unique_ptr<QPrinter> printer = std::move(printer_);
    if (!pdfTarget_ || outputPdf_.isEmpty())
        checkJob(printer.get());
}

void Printer::PrintDocument(const report::Document& document, Progress* progress)
{
    // A text document still open is ended first: a report is a document of its own.
    EndDoc();
    refusal_.clear();
    if (failAtPage_ == 1)
        throw printerError();
    // A PDF file takes the report's own pages; a printer the sheet chosen for it, each page placed on it.
    const bool toPdf = !pdfFile().isEmpty();
    drawing([&] {
        open(toPdf ? QPageSize(QPageSize::Letter) : paper_,
             toPdf || orientation_ != 2 ? QPageLayout::Portrait : QPageLayout::Landscape, true);
        if (progress)
            progress->setMaximum(document.pageCount());
        for (int p = 0; p < document.pageCount(); ++p) {
            if (p > 0)
                nextSheet();
            document.drawSheet(*painter_, p);
            if (progress)
                progress->setValue(p + 1);
        }
    });
    EndDoc();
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
    job_.applyTo(printer);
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

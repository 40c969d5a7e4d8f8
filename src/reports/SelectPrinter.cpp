/*
 * A dialog for the text reports' print settings and print target. The constructor places its
 * controls in twips. Form_Load fills the three boxes and the font from the first row of Parms_CL,
 * then lists the system's printers followed by the PDF target and selects the one the seam's
 * printer uses now. Command1_Click checks the three boxes, writes the row through a RecordEdit,
 * points the printer at the chosen target and unloads the window.
 */
#include "reports/SelectPrinter.h"

#include "app/globals.h"
#include "platform/controls/twips.h"
#include "platform/dao/RecordEdit.h"
#include "platform/dao/Recordset.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/seam/Printer.h"
#include "platform/seam/Seam.h"

#include <QPrinterInfo>
#include <limits>

KELVA_FORM_NAME(SelectPrinter)

using platform::place;

namespace {

// Only the first row this query returns is read and written.
const QString kSettingsQuery = QStringLiteral("SELECT DEFPRT, PCOLS, PLENGTH, PFSIZE FROM Parms_CL");
const QString kRefused = QStringLiteral(
    "Characters per line must be a whole number of at least 6, lines per page at least 3, and the font size "
    "above 0.");
// The font box takes at most this many characters, so the saved name fits the column.
constexpr int kFontNameLength = 50;  // DEFPRT's width

QString shown(const dao::Variant& v, int dflt)
{
    // A null column shows its default as text, so a null PCOLS shows kDefaultColumns.
    return v.isNull() ? QString::number(dflt) : v.toString();
}

bool wholeAtLeast(const QString& text, int least)
{
    bool ok = false;
    // Parsed as 64-bit, so a value beyond int's range is refused rather than wrapped. " 12 "
    // passes; "12.5" and an empty text do not.
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n >= least && n <= std::numeric_limits<int>::max();
}

}  // namespace

SelectPrinter::SelectPrinter()
{
    setObjectName(QStringLiteral("SelectPrinter"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Special Print Settings"));
    setFixedSize(platform::tw(5880), platform::tw(4260));

    FrameNotes = new QGroupBox(QStringLiteral("Notes:"), this);
    place(FrameNotes, 120, 120, 5640, 3420);
    Warning = new QLabel(
        QStringLiteral(
            "Warning:  These items should only be changed if you are experiencing problems with print alignment"),
        FrameNotes);
    Warning->setWordWrap(true);
    place(Warning, 240, 270, 5160, 510);

    struct Row {
        const char* caption;
        const char* hint;
    };
    const Row rows[] = {{"Characters Per Line:", "Default (90)"},
                        {"Lines Per Page:", "Default (52)"},
                        {"Font Point Size:", "Default (10)"}};
    for (int i = 0; i < 3; ++i) {
        // Rows sit 420 twips apart, at tops 900, 1320 and 1740.
        const int top = 900 + i * 420;
        auto* caption = new QLabel(QString::fromLatin1(rows[i].caption), FrameNotes);
        place(caption, 240, top + 30, 2400, 255);
        auto* box = new QLineEdit(FrameNotes);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        place(box, 2700, top, 1080, 315);
        // Index 0 is characters per line, 1 lines per page and 2 font size, the order
        // Command1_Click reads them in.
        Text1.add(i, box);
        auto* hint = new QLabel(QString::fromLatin1(rows[i].hint), FrameNotes);
        place(hint, 3900, top + 30, 1620, 255);
    }
    auto* fontCaption = new QLabel(QStringLiteral("Font (choose fixed width):"), FrameNotes);
    place(fontCaption, 240, 2190, 2400, 255);
    Combo2 = new QComboBox(FrameNotes);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    platform::makeDropDown(Combo2);
    Combo2->lineEdit()->setMaxLength(kFontNameLength);
    place(Combo2, 2700, 2160, 2700, 315);
    auto* targetCaption = new QLabel(QStringLiteral("Print To:"), FrameNotes);
    place(targetCaption, 240, 2640, 2400, 255);
    Combo1 = new QComboBox(FrameNotes);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    place(Combo1, 2700, 2610, 2700, 315);

    Command1 = new QPushButton(QStringLiteral("Return"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 4440, 3660, 1320, 420);
    wire();
}

void SelectPrinter::wire()
{
    platform::onClick(Command1, [this] { Command1_Click(); });
}

void SelectPrinter::Form_Load()
{
    {
        dao::Recordset rs = g().MainDb.OpenRecordset(kSettingsQuery);
        // With no row the boxes stay empty, which Command1_Click treats as unchanged.
        if (!rs.EOF()) {
            platform::setText(Text1(0), shown(rs["PCOLS"].Value(), kDefaultColumns));
            platform::setText(Text1(1), shown(rs["PLENGTH"].Value(), kDefaultLines));
            platform::setText(Text1(2), shown(rs["PFSIZE"].Value(), kDefaultSize));
            const dao::Variant font = rs["DEFPRT"].Value();
            Combo2->setEditText(font.isNull() ? kDefaultFont : font.toString());
        }
    }
    // The printers, then a PDF file; the one the reports print on now is chosen.
    platform::Printer& printer = seam().printer();
    const QStringList printers = seam().PrinterNames();
    // Signals are held while the list is filled and the current entry chosen.
    Combo1->blockSignals(true);
    Combo1->addItems(printers);
    Combo1->addItem(kPdfTarget);
    QString current = printer.PrinterName();
    // The PDF target is chosen when the printer prints to PDF or the system has no printer.
    // Otherwise the printer's own name is chosen if listed, else the system default if listed,
    // else the first printer.
    if (printer.PdfTarget() || printers.isEmpty())
        current = kPdfTarget;
    else if (!printers.contains(current))
        current = printers.contains(QPrinterInfo::defaultPrinterName()) ? QPrinterInfo::defaultPrinterName()
                                                                        : printers.front();
    Combo1->setCurrentIndex(Combo1->findText(current));
    Combo1->blockSignals(false);

    // The stored font is kept aside because adding the items can change the edit text; index -1
    // leaves no item selected, so the stored name shows as it is.
    const QString text = Combo2->currentText();
    Combo2->addItem(kDefaultFont);
    Combo2->addItem(QStringLiteral("Courier New"));
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(text);
}

bool SelectPrinter::acceptable(const QString& columns, const QString& lines, const QString& size)
{
    // An empty box passes and leaves its stored value as it is.
    if (!columns.isEmpty() && !wholeAtLeast(columns, kMinColumns))
        return false;
    if (!lines.isEmpty() && !wholeAtLeast(lines, kMinLines))
        return false;
    if (!size.isEmpty()) {
        bool ok = false;
        const double points = size.trimmed().toDouble(&ok);
        // !(points > 0) also refuses NaN, and sizes above 1e6 are refused.
        if (!ok || !(points > 0) || points > 1e6)
            return false;
    }
    return true;
}

// Settings the reports could not print with are refused as a whole, so nothing half-written remains.
void SelectPrinter::Command1_Click()
{
    const QString columns = Text1(0)->text();
    const QString lines = Text1(1)->text();
    const QString size = Text1(2)->text();
    if (!acceptable(columns, lines, size)) {
        seam().MsgBox(kRefused, vbOKOnly);
        return;
    }
    {
        // Without a row nothing is saved, but the printer target is still set below.
        dao::Recordset rs = g().MainDb.OpenRecordset(kSettingsQuery);
        if (!rs.EOF()) {
            dao::RecordEdit edit(rs);
            if (!columns.isEmpty())
                rs["PCOLS"] = qint64(columns.trimmed().toLongLong());
            if (!lines.isEmpty())
                rs["PLENGTH"] = qint64(lines.trimmed().toLongLong());
            if (!size.isEmpty())
                rs["PFSIZE"] = size.trimmed().toDouble();
            const QString font = Combo2->currentText();
            // An empty font is stored as the default font.
            rs["DEFPRT"] = font.isEmpty() ? kDefaultFont : font;
            edit.Update();
        }
    }
    platform::Printer& printer = seam().printer();
    const QString target = Combo1->currentText();
    // Choosing PDF only sets the flag; the printer's name and output file stay as they are.
    if (target == kPdfTarget) {
        printer.setPdfTarget(true);
    } else if (!target.isEmpty() && (printer.PdfTarget() || target != printer.PrinterName())) {
        printer.setPdfTarget(false);
        printer.setOutputFile(QString());
        printer.setPrinterName(target);
    }
    // Unloaded whether or not a row was saved.
    Unload();
}

/*
 * Lays out a report design over a table of rows as pages of placed text items, measured in twips,
 * and then renders those pages as plain text, on a painter, in a print preview or as a PDF. A
 * Report runs its ReportStart handler, which can cancel the run, and then reads its recordset into
 * column names and rows. It hands those, with a copy of its design, to a Document, whose
 * constructor does the whole layout. Layout sums the numeric columns first and then fills pages
 * band by band. Everything drawn afterwards reads only the stored pages.
 */
#include "platform/report/ReportDocument.h"

#include "platform/dao/Error.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/jetfunctions.h"
#include "platform/Progress.h"
#include "platform/seam/Printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// The order matters: Design::control searches the bands in this order, so the first control with a
// given name wins.
std::vector<Band*> bands(Design& d)
{
    return {&d.reportHeader, &d.pageHeader, &d.detail, &d.pageFooter, &d.reportFooter};
}

QFont qfont(const Font& f)
{
    QFont font(f.family);
    // The painter draws in twips: a point is 20 of them.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.points * 20))));
    font.setBold(f.bold);
    // Unhinted glyphs keep their outline advances, so widths measured during layout should agree
    // with the drawn text at any device resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool isNumber(const dao::Variant& v)
{
    // Only Long and Double values count toward grand totals. Any other type is skipped.
    return v.type() == dao::Variant::Type::Long || v.type() == dao::Variant::Type::Double;
}

// A wrapping control's text broken into the lines of its width: at word boundaries, and a word wider than the
// width anywhere, so that no part of it is lost. The layout and the drawing share it, so a row is made as high
// as the lines the page shows.
class Lines {
public:
    Lines(const QString& text, const QFont& font, double width, bool alignRight) : layout_(text, font)
    {
        QTextOption option(alignRight ? Qt::AlignRight : Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.setCacheEnabled(true);
        layout_.beginLayout();
        // Each line is stacked directly below the one before, so height_ ends up as the sum of all
        // the line heights.
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height_));
            height_ += line.height();
            // The natural width of a line can exceed the given width. cutTexts relies on this to
            // detect text that still spills over.
            widest_ = std::max(widest_, line.naturalTextWidth());
        }
        layout_.endLayout();
    }
    double height() const { return height_; }
    double widest() const { return widest_; }
    void draw(QPainter& painter, const QPointF& at) const { layout_.draw(&painter, at); }

private:
    QTextLayout layout_;
    double height_ = 0;
    double widest_ = 0;
};

// How a control sets its text: a one-line text too wide for its control breaks into lines at its blanks, or,
// a single word, is set in the largest size (in steps of a twentieth of a point) that fits the width.
void setText(Item& item, const Control& c)
{
    // The item starts with the control's own font and wrap setting. Only a non-wrapping, non-empty
    // text that is too wide is changed.
    item.font = c.font;
    item.wrap = c.wrap;
    if (c.wrap || item.text.isEmpty())
        return;
    const double width = QFontMetricsF(qfont(c.font)).horizontalAdvance(item.text);
    if (width <= c.width)
        return;
    // The text is trimmed first, so blanks at its ends do not count as places to break.
    if (item.text.trimmed().contains(QLatin1Char(' '))) {
        item.wrap = true;
        return;
    }
    // For example, at 10 points with a text 1250 twips wide in a 1000-twip control, this gives
    // 10*1000/1250 = 8.0. The loop then steps down by 0.05 until the text fits, but never below
    // 0.05.
    item.font.points = std::floor(c.font.points * c.width / width * 20) / 20;
    while (item.font.points > 0.05 && QFontMetricsF(qfont(item.font)).horizontalAdvance(item.text) > c.width)
        item.font.points -= 0.05;
}

}  // namespace

Control& Design::control(const QString& name)
{
    for (Band* b : bands(*this))
        for (Control& c : b->controls)
            if (c.name == name)
                return c;
    // Names are compared case-sensitively here, unlike column names in columnIndex.
    throw dao::Error(3265, QStringLiteral("Item not found in this collection."));
}

const Control& Design::control(const QString& name) const
{
    // This reuses the non-const lookup, which only reads.
    return const_cast<Design&>(*this).control(name);
}

// ---- the document

Document::Document(Design design, QStringList columns, std::vector<std::vector<dao::Variant>> rows)
    : design_(std::move(design)), columns_(std::move(columns)), rows_(std::move(rows))
{
    // Layout runs at construction, so a Document is complete and read-only from then on.
    layout();
}

int Document::leftMargin() const
{
    // The print width is centred on the page, but the margin never drops below 180 twips, even for
    // designs wider than the page allows.
    return std::max(180, (kPageWidth - design_.printWidth) / 2);
}

int Document::columnIndex(const QString& name) const
{
    // The comparison ignores case and the first match wins. A return of -1 means no column has
    // that name.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Document::textOf(const Control& c, const std::vector<dao::Variant>* row, int page) const
{
    const auto formatted = [&](const dao::Variant& v) {
        return c.format.isEmpty() ? v.toString() : jet::format(v, c.format);
    };
    switch (c.kind) {
    case Kind::Label:
        return c.text;
    case Kind::Frame:
        return {};
    case Kind::PageNumber:
        // The page number is pages_.size() at layout time. Each page is pushed before its bands
        // are placed, so the first page shows 1.
        return formatted(dao::Variant(qint64(page)));
    case Kind::GrandTotal: {
        const int col = columnIndex(c.column);
        // A total for an unknown column shows 0.
        return formatted(col < 0 ? dao::Variant(0.0) : totals_[static_cast<std::size_t>(col)]);
    }
    case Kind::Field: {
        if (c.column.isEmpty() || !row)
            return c.text;
        const int col = columnIndex(c.column);
        // An unknown column yields empty text, so arrange drops the item.
        if (col < 0)
            return {};
        return formatted((*row)[static_cast<std::size_t>(col)]);
    }
    }
    return {};
}

std::vector<Item> Document::arrange(const Band& band, const std::vector<dao::Variant>* row, int page, int& height) const
{
    // A wrapping text that needs more lines than its control holds makes the control grow; the controls
    // that stand below it move down by as much, and the band grows by the most any of them moved.
    struct Placed {
        Item item;
        double grow = 0;
        double shift = 0;
    };
    std::vector<Placed> placed;
    for (const Control& c : band.controls) {
        Placed p;
        p.item.control = &c;
        p.item.frame = c.kind == Kind::Frame;
        p.item.text = textOf(c, row, page);
        setText(p.item, c);
        if (p.item.wrap && !p.item.text.isEmpty()) {
            const double lines = Lines(p.item.text, qfont(p.item.font), c.width, c.alignRight).height();
            p.grow = std::max(0.0, std::ceil(lines) - c.height);
        }
        placed.push_back(std::move(p));
    }
    // Shifts build on the shifts above, so they are settled in the order of the controls' tops.
    std::vector<Placed*> byTop;
    for (Placed& p : placed)
        byTop.push_back(&p);
    std::stable_sort(byTop.begin(), byTop.end(),
                     [](const Placed* a, const Placed* b) { return a->item.control->top < b->item.control->top; });
    double extra = 0;
    for (Placed* p : byTop) {
        // A control counts as above only if its bottom is at or over this control's top. Because
        // byTop is sorted by top, those controls are settled already. Example: A at top 0, height
        // 300, grows 200. B at top 300 shifts 200. C at top 600 shifts max(0+200, 200+0) = 200,
        // and the band grows 200.
        for (const Placed* above : byTop)
            if (above->item.control->top + above->item.control->height <= p->item.control->top)
                p->shift = std::max(p->shift, above->shift + above->grow);
        extra = std::max(extra, p->shift + p->grow);
    }
    height = band.height + static_cast<int>(extra);

    std::vector<Item> items;
    const int left = leftMargin();
    for (Placed& p : placed) {
        const Control& c = *p.item.control;
        // Tops here are relative to the band. The put step in layout moves them down to the band's
        // place on the page.
        p.item.rect = QRectF(left + c.left, c.top + p.shift, c.width, c.height + p.grow);
        // Empty non-frame texts are dropped only now, after they have taken part in the shift
        // calculation.
        if (p.item.frame || !p.item.text.isEmpty())
            items.push_back(std::move(p.item));
    }
    return items;
}

void Document::layout()
{
    // Totals are built before any band is arranged, because a GrandTotal in the report header on
    // page 1 already needs them. A row shorter or longer than the column list adds only the
    // columns both have.
    totals_.assign(static_cast<std::size_t>(columns_.size()), dao::Variant(0.0));
    for (const auto& row : rows_)
        for (std::size_t i = 0; i < row.size() && i < totals_.size(); ++i)
            if (isNumber(row[i]))
                totals_[i] = dao::Variant(totals_[i].toDouble() + row[i].toDouble());

    const int bottom = kPageHeight - kBottomMargin;
    int y = kTopMargin;
    const auto page = [&] { return static_cast<int>(pages_.size()); };
    // put moves the items to the current y and advances y by the band's grown height.
    const auto put = [&](std::vector<Item> items, int height) {
        for (Item& item : items) {
            item.rect.translate(0, y);
            pages_.back().push_back(std::move(item));
        }
        y += height;
    };
    const auto place = [&](const Band& band, const std::vector<dao::Variant>* row) {
        int height = 0;
        std::vector<Item> items = arrange(band, row, page(), height);
        put(std::move(items), height);
    };
    const int footer = design_.pageFooter.height;
    // For pages after the first, the page footer is placed on the page being closed, at a fixed
    // distance above the bottom margin. The report header appears only above the first page
    // header.
    const auto newPage = [&](bool first) {
        if (!first) {
            y = bottom - footer;
            place(design_.pageFooter, nullptr);
        }
        pages_.emplace_back();
        y = kTopMargin;
        if (first)
            place(design_.reportHeader, nullptr);
        place(design_.pageHeader, nullptr);
    };
    newPage(true);
    for (const auto& row : rows_) {
        int height = 0;
        std::vector<Item> items = arrange(design_.detail, &row, page(), height);
        // The footer's design height is kept free at the bottom of every page.
        if (y + height > bottom - footer) {
            newPage(false);
            // The row is arranged again on the new page because the page number, and with it any
            // PageNumber text and its wrapping, has changed.
            items = arrange(design_.detail, &row, page(), height);
        }
        put(std::move(items), height);
    }
    int height = 0;
    std::vector<Item> items = arrange(design_.reportFooter, nullptr, page(), height);
    if (y + height > bottom - footer) {
        newPage(false);
        items = arrange(design_.reportFooter, nullptr, page(), height);
    }
    put(std::move(items), height);
    // The last page gets its footer here, because newPage only closes the pages before it.
    y = bottom - footer;
    place(design_.pageFooter, nullptr);
}

QStringList Document::pageLines(int index) const
{
    std::vector<const Item*> items;
    for (const Item& i : page(index))
        if (!i.frame)
            items.push_back(&i);
    std::stable_sort(items.begin(), items.end(), [](const Item* a, const Item* b) {
        return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->rect.left() < b->rect.left();
    });
    QStringList lines;
    double top = -1;
    for (const Item* i : items) {
        // Texts whose tops lie within a small step of each other stand on one line.
        if (lines.isEmpty() || i->rect.top() - top > 60) {
            lines << i->text;
            top = i->rect.top();
        } else {
            lines.back() += QStringLiteral(" | ") + i->text;
        }
    }
    return lines;
}

QString Document::plainText() const
{
    QStringList pages;
    for (int p = 0; p < pageCount(); ++p)
        pages << pageLines(p).join(QLatin1Char('\n'));
    // Pages are separated by a form feed on a line of its own.
    return pages.join(QStringLiteral("\n\f\n"));
}

double twipsScale(const QPainter& painter)
{
    // There are 1440 twips per inch, so at 96 dpi one twip is 96/1440 ≈ 0.067 device units.
    return painter.device()->logicalDpiX() / 1440.0;
}

void Document::drawPage(QPainter& painter, int index) const
{
    // save and restore keep the twips scale and font from leaking into the caller's painter.
    painter.save();
    const double scale = twipsScale(painter);
    painter.scale(scale, scale);
    for (const Item& item : page(index)) {
        if (item.frame) {
            continue;  // frames only group their texts; the design draws no border
        }
        const Control& c = *item.control;
        const QFont font = qfont(item.font);
        painter.setFont(font);
        if (item.wrap) {
            // The same Lines break as in layout, over the item's grown rect, so the drawn lines
            // match the height that was reserved.
            Lines(item.text, font, item.rect.width(), c.alignRight).draw(painter, item.rect.topLeft());
            continue;
        }
        // The layout made the line fit its field: nothing is clipped, whatever the device's rounding.
        const int flags = (c.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextDontClip;
        painter.drawText(item.rect, flags, item.text);
    }
    painter.restore();
}

QStringList Document::cutTexts(int index) const
{
    QStringList cut;
    for (const Item& item : page(index)) {
        if (item.frame)
            continue;
        const QFont font = qfont(item.font);
        bool whole = true;
        if (item.wrap) {
            const Lines lines(item.text, font, item.rect.width(), item.control->alignRight);
            // A wrapping text counts as cut if any line is wider than its rect or if all its lines
            // are taller than its rect.
            whole = lines.widest() <= item.rect.width() && lines.height() <= item.rect.height();
        } else {
            whole = QFontMetricsF(font).horizontalAdvance(item.text) <= item.rect.width();
        }
        if (!whole)
            cut << item.text;
    }
    return cut;
}

void Document::drawSheet(QPainter& painter, int index) const
{
    // A page on the sheet: made smaller when the sheet is, set at its top and in the middle across it.
    const auto* device = dynamic_cast<const QPagedPaintDevice*>(painter.device());
    // A device without page layout is treated as a sheet exactly the size of the page. That gives
    // a fit of 1 and no shift.
    const QRectF sheet = device ? device->pageLayout().fullRect(QPageLayout::Point)
                                : QRectF(0, 0, kPageWidth / 20.0, kPageHeight / 20.0);
    const double sheetWidth = sheet.width() * 20, sheetHeight = sheet.height() * 20;
    // The fit never exceeds 1: a page is shrunk onto a smaller sheet but never enlarged.
    const double fit = std::min({1.0, sheetWidth / kPageWidth, sheetHeight / kPageHeight});
    // The painter is not scaled yet when this translation applies, so twips are converted to
    // device units. For example, a sheet 2000 twips wider than the page at fit 1 is shifted 1000
    // twips right.
    const double across = (sheetWidth - kPageWidth * fit) / 2 * twipsScale(painter);
    painter.save();
    painter.translate(across, 0);
    painter.scale(fit, fit);
    drawPage(painter, index);
    painter.restore();
}

void Document::drawPreview(QPrinter& preview) const
{
    preview.setPageSize(QPageSize(QPageSize::Letter));
    preview.setPageOrientation(QPageLayout::Portrait);
    // Full-page mode makes the page layout's full rect the whole Letter sheet that drawSheet fits
    // to.
    preview.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&preview))
        return;
    for (int p = 0; p < pageCount(); ++p) {
        // If the printer cannot start another page, the output stops at the pages already drawn.
        if (p > 0 && !preview.newPage())
            break;
        drawSheet(painter, p);
    }
    painter.end();
}

void Document::writePdf(const QString& path, Progress* progress) const
{
    Printer printer(path);
    printer.PrintDocument(*this, progress);
}

// ---- the report

void Report::setRecordSource(const dao::Database& db, const QString& sql, std::vector<dao::Variant> params)
{
    db_ = db;
    sql_ = sql;
    params_ = std::move(params);
    // The old recordset is dropped, so the next Recordset() call opens the new query with its
    // parameters.
    rs_.reset();
}

dao::Recordset& Report::Recordset()
{
    // The recordset is opened lazily and cached until reset.
    if (!rs_)
        rs_ = std::make_unique<dao::Recordset>(db_.OpenRecordset(sql_, params_));
    return *rs_;
}

std::shared_ptr<const Document> Report::Run()
{
    cancelled_ = false;
    // Any recordset left from before is dropped, so the ReportStart handler and the read below see
    // a fresh query.
    rs_.reset();
    if (ReportStart)
        ReportStart(*this);
    if (cancelled_) {
        rs_.reset();
        // A cancelled run returns no document and leaves no recordset open.
        return nullptr;
    }
    QStringList columns;
    std::vector<std::vector<dao::Variant>> rows;
    // With no SQL, the document still lays out its bands, but fields with a column show empty text
    // and grand totals show 0.
    if (!sql_.isEmpty()) {
        // This reuses the recordset the handler may have opened, or opens it now.
        dao::Recordset& rs = Recordset();
        const int n = rs.FieldCount();
        for (int c = 0; c < n; ++c)
            columns << rs.fieldName(c);
        rows.reserve(static_cast<std::size_t>(rs.rowCount()));
        for (int r = 0; r < rs.rowCount(); ++r) {
            std::vector<dao::Variant> row;
            row.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c)
                row.push_back(rs.cell(r, c));
            rows.push_back(std::move(row));
        }
        // Once the cells are copied, the recordset is no longer needed and is released.
        rs_.reset();
    }
    return std::make_shared<const Document>(design_, std::move(columns), std::move(rows));
}

}  // namespace platform::report

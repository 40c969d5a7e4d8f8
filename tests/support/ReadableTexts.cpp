/*
 * Checks a window's controls for texts that do not fit, and returns a list of "name: text" entries
 * that is empty when every text fits. cutTexts measures each visible label, push, check or radio
 * button, combo box, group box title and grid heading against the room its style gives.
 * clippedTexts instead finds text partly hidden by a parent's edges or by a control stacked above
 * it. cutEntries and cutCells check every combo entry and grid cell, and amountShownWrongly
 * compares a number box's text with what platform::shownNumberText shows of it.
 */
#include "support/ReadableTexts.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/numberfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolTip>

namespace testsupport {

namespace {

// A button's text as drawn: the access key's & not shown, && as one &.
QString shownText(QString text)
{
    // && is parked as \x01 so that removing the lone & spares it: "Save && &Quit" becomes "Save
    // \x01 Quit", then "Save & Quit".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// The advance of the longest line, splitting on CRLF, CR or LF alike; an empty text gives 0.
int widest(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// The control is named by its objectName, or by its class where it has none, as in "QLabel:
// Total".
QString name(const QWidget* w, const QString& text)
{
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
           QStringLiteral(": ") + text;
}

// Rich text is skipped because plain font metrics do not measure it. A wrapped label is cut when
// the height it needs at its width exceeds its height, or when one word alone is wider than the
// room (spaces turned into newlines make widest() the widest word). An unwrapped one counts both
// margins and a non-negative indent.
bool labelCut(const QLabel* l)
{
    const QString text = l->text();
    if (text.isEmpty() || Qt::mightBeRichText(text))
        return false;
    const QRect room = l->contentsRect();
    const int margin = 2 * l->margin() + std::max(0, l->indent());
    if (l->wordWrap())
        return l->heightForWidth(l->width()) > l->height() ||
               // a word longer than the line is cut at the right
               widest(l->fontMetrics(), QString(text).replace(QLatin1Char(' '), QLatin1Char('\n'))) > room.width();
    const QFontMetrics fm = l->fontMetrics();
    const int lines = int(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).size());
    return widest(fm, text) + margin > room.width() || lines * fm.height() > room.height();
}

// The room is the style's contents rectangle for the button's kind, so a check box or radio button
// leaves its indicator out; opt.text keeps the &s the style expects, while the measured text drops
// them.
bool buttonCut(const QAbstractButton* b)
{
    const QString text = shownText(b->text());
    if (text.isEmpty())
        return false;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(b))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(b))
        contents = QStyle::SE_RadioButtonContents;
    const QRect room = b->style()->subElementRect(contents, &opt, b);
    const QFontMetrics fm = b->fontMetrics();
    return fm.horizontalAdvance(text) > room.width() || fm.height() > room.height();
}

// An entry of a combo box shown in its field beside the arrow.
bool comboCut(const QComboBox* box, const QString& text)
{
    // The text needs 4 pixels more than its advance, so text 96 pixels wide fits a 100-pixel field
    // and text 97 wide does not.
    if (text.isEmpty())
        return false;
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    return box->fontMetrics().horizontalAdvance(text) + 4 > room.width();
}

// The entry a combo box shows.
bool comboCut(const QComboBox* box)
{
    return comboCut(box, box->currentText());
}

bool titleCut(const QGroupBox* g)
{
    if (g->title().isEmpty())
        return false;
    // The title starts a little in from the frame's left edge and must end inside its right one.
    return g->fontMetrics().horizontalAdvance(shownText(g->title())) + 16 > g->width();
}

// The grid's headings: each wrapped over the heading lines in its section.
QStringList cutHeadings(platform::DBGrid* grid)
{
    // The heading margin counts at both sides. The 10000-pixel-high rectangle lets a wrapped
    // caption grow downward freely. With HeadLines() 2 and a line spacing of 15, up to 31 pixels
    // of height still fit.
    QStringList cut;
    const QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics fm = header->fontMetrics();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // A column is passed over when either the grid column or its header section is hidden.
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        platform::DBGridColumn& column = grid->Columns(c);
        if (!column.Visible() || header->isSectionHidden(c))
            continue;
        const QString caption = column.Caption();
        const int room = header->sectionSize(c) - margin;
        const QRect need = fm.boundingRect(QRect(0, 0, room, 10000),
                                           grid->HeadLines() > 1 ? Qt::TextWordWrap : Qt::TextSingleLine, caption);
        const bool wordTooLong = widest(fm, QString(caption).replace(QLatin1Char(' '), QLatin1Char('\n'))) > room;
        const bool tooManyLines = need.height() > fm.lineSpacing() * grid->HeadLines() + 1;
        if (wordTooLong || tooManyLines || (grid->HeadLines() == 1 && fm.horizontalAdvance(caption) > room))
            cut << name(grid, QStringLiteral("heading %1 \"%2\"").arg(c).arg(caption));
    }
    return cut;
}

}  // namespace

// isVisibleTo lets the checks run before the window is shown. Tool buttons and other button kinds
// are left out, and a combo box is checked only for its current entry.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    auto shown = [window](const QWidget* w) { return w->isVisibleTo(window); };
    for (QLabel* l : window->findChildren<QLabel*>())
        if (shown(l) && labelCut(l))
            cut << name(l, l->text());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (shown(b) &&
            (qobject_cast<QPushButton*>(b) || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) &&
            buttonCut(b))
            cut << name(b, b->text());
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (shown(c) && comboCut(c))
            cut << name(c, c->currentText());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (shown(g) && titleCut(g))
            cut << name(g, g->title());
    for (platform::DBGrid* grid : window->findChildren<platform::DBGrid*>())
        if (shown(grid))
            cut << cutHeadings(grid);
    return cut;
}

namespace {

// Where a control draws its text, in its own coordinates: the ink of a one-line label, the lines of a wrapped one.
QRect textRect(const QWidget* w, const QString& text)
{
    // A one-line label's ink box is placed at its baseline, so the empty room beside the text
    // never counts as hidden. Wrapped or multi-line text uses the box of its laid-out lines, cut
    // to the contents.
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        const QRect room = l->contentsRect();
        const QFontMetrics fm = l->fontMetrics();
        const QRect line = fm.boundingRect(room, int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0), text);
        if (l->wordWrap() || text.contains(QLatin1Char('\n')))
            return line.intersected(room);
        return fm.tightBoundingRect(text).translated(line.left(), line.top() + fm.ascent()).intersected(room);
    }
    // The title strip takes the same 16-pixel allowance as titleCut and is no wider than the box.
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return QRect(0, 0, std::min(g->width(), g->fontMetrics().horizontalAdvance(shownText(text)) + 16),
                     g->fontMetrics().height());
    return w->rect();
}

// What a control placed over another hides of it: a plain label only its own text, anything else its box.
QRect coverOf(const QWidget* s)
{
    // A transparent plain label hides only its text, so a label over another's empty part is not
    // reported; an empty one hides nothing.
    auto* l = qobject_cast<const QLabel*>(s);
    if (l && !l->autoFillBackground() && !Qt::mightBeRichText(l->text()))
        return l->text().isEmpty() ? QRect() : textRect(l, l->text()).translated(l->pos());
    return s->geometry();
}

// The part of `r` (in w's coordinates) that shows: inside every parent up to the window and under no control
// placed over w or over one of its parents.
QRegion shownPart(const QWidget* w, const QRect& r, const QWidget* window)
{
    // The part starts in window coordinates and is cut to each parent's rectangle on the way up.
    // Siblings after c in children() are painted above it, so their cover is subtracted; windows
    // and controls not shown are not.
    QRegion part(r.translated(w->mapTo(window, QPoint(0, 0))));
    for (const QWidget* c = w; c && c != window; c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (!parent)
            break;
        const QPoint origin = parent->mapTo(window, QPoint(0, 0));
        part &= QRegion(parent->rect().translated(origin));
        bool above = false;
        for (QObject* o : parent->children()) {
            auto* s = qobject_cast<QWidget*>(o);
            if (s == c)
                above = true;
            else if (above && s && !s->isWindow() && s->isVisibleTo(window))
                part -= QRegion(coverOf(s).translated(origin));
        }
    }
    return part;
}

}  // namespace

QStringList clippedTexts(QWidget* window)
{
    QStringList cut;
    // A text that is wholly out of sight, giving an empty part, is passed over. A text is reported
    // only when part of it shows and part does not.
    auto check = [&](QWidget* w, const QString& text) {
        if (text.isEmpty() || !w->isVisibleTo(window))
            return;
        // Wholly out of sight is a control put away; partly is a cut text.
        const QRect r = textRect(w, text);
        const QRegion part = shownPart(w, r, window);
        if (!part.isEmpty() && part != QRegion(r.translated(w->mapTo(window, QPoint(0, 0)))))
            cut << name(w, text);
    };
    // Rich labels are passed over because textRect measures plain text only.
    for (QLabel* l : window->findChildren<QLabel*>())
        if (!Qt::mightBeRichText(l->text()))
            check(l, l->text());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(b) || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            check(b, b->text());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        check(g, g->title());
    return cut;
}

// Each entry is measured as if it were the current one, against the same field as comboCut.
QStringList cutEntries(const QComboBox* list)
{
    QStringList cut;
    for (int i = 0; i < list->count(); ++i)
        if (comboCut(list, list->itemText(i)))
            cut << name(list, list->itemText(i));
    return cut;
}

// An empty `columns` checks every column that is not hidden. Entries carry no control name, only
// "row r column c" and the text.
QStringList cutCells(platform::DBGrid* grid, const QList<int>& columns)
{
    QStringList cut;
    const QFontMetrics fm = grid->fontMetrics();
    const int rows = grid->model()->rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || (!columns.isEmpty() && !columns.contains(c)))
                continue;
            // The 6 pixels are the cell's margins, so text 95 pixels wide overflows a column 100
            // wide.
            const QString text = grid->model()->index(r, c).data().toString();
            // The cell's text is drawn inside a margin of a few pixels at each side.
            if (fm.horizontalAdvance(text) + 6 > grid->columnWidth(c))
                cut << QStringLiteral("row %1 column %2 \"%3\"").arg(r).arg(c).arg(text);
        }
    }
    return cut;
}

// Nothing is saved unless KELVA_SHOTS names a folder. The folder is created as needed, and the
// window's picture goes into it as name.png.
void saveShot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELVA_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Gives an empty text when the amount shows right, or else says what went wrong.
QString amountShownWrongly(QWidget* box)
{
    const auto* line = qobject_cast<const QLineEdit*>(box);
    const QString text = line ? line->text() : qobject_cast<const QLabel*>(box)->text();
    const QString shown = platform::shownNumberText(box);
    // When the box shows the text unchanged, that text must fit within the contents width less 4
    // pixels.
    if (shown == text) {
        if (box->fontMetrics().horizontalAdvance(text) <= box->contentsRect().width() - 4)
            return {};
        return QStringLiteral("cut: ") + text;
    }
    // Anything other than a run of # marks, an empty text included, is reported as shown.
    if (shown.isEmpty() || shown != QString(shown.size(), QLatin1Char('#')))
        return QStringLiteral("shows: ") + shown;
    // The whole amount where the marks stand.
    const QPoint at = box->rect().center();
    // A tooltip help event at the box's centre asks it for its tooltip. The tooltip is hidden
    // again after it is read, so later checks do not see it. A box of "####" must offer the whole
    // "1234567.89" there.
    QHelpEvent tip(QEvent::ToolTip, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &tip);
    const QString tooltip = QToolTip::text();
    QToolTip::hideText();
    return tooltip == text ? QString() : QStringLiteral("marks with the tooltip: ") + tooltip;
}

}  // namespace testsupport

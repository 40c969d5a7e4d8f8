/*
 * Shows a number in a line edit or label either whole or, when it is wider than the text area, as
 * a row of "#" marks, with the whole number as the tooltip. Each ruled control carries a NumberFit
 * child that filters the control's own events. On Paint it asks marksFor whether marks apply; if
 * so, it draws the panel and the marks itself and swallows the event. NumberBoxWatch is an
 * application-wide filter that attaches NumberFit to qualifying line edits when they are polished.
 * install and shownNumberText find the child by its object name.
 */
#include "platform/controls/numberfit.h"
#include "platform/forms/guarded.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <algorithm>
#include <optional>

namespace platform {

// Matches the trimmed text against an optional sign or "(", an optional "$", digits with commas
// and an optional decimal part (or a bare fraction), an optional exponent, "%" and ")". For
// example "(1,234.50)" matches, while "12a" does not.
bool readsAsNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^[-+(]?\\$?(\\d[\\d,]*(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?%?\\)?$"));
    return number.match(text.trimmed()).hasMatch();
}

// A negative width gives no marks, and a mark width below 1 counts as 1 so the division cannot
// fail. For example, width 50 with marks 7 wide gives 7 marks.
QString numberMarks(int width, int markWidth)
{
    return QString(std::max(0, width) / std::max(1, markWidth), QLatin1Char('#'));
}

namespace {

constexpr int kLineEditMargin = 2;  // the room a line edit leaves between its contents and its text

// Builds the frame option the line edit's own painting uses, so the panel drawn here and the text
// area computed from it match the box's normal look; the line width is 0 for a frameless box.
QStyleOptionFrame panelOption(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

// Where a line edit writes its text.
QRect textArea(const QLineEdit* box, const QStyleOptionFrame& panel)
{
    // Takes the style's contents rectangle, removes the box's text margins, then removes the fixed
    // margin from each side horizontally.
    const QRect contents =
        box->style()->subElementRect(QStyle::SE_LineEditContents, &panel, box).marginsRemoved(box->textMargins());
    return contents.adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
}

QRect textArea(const QLabel* label)
{
    const int m = label->margin();
    return label->contentsRect().adjusted(m, m, -m, -m);
}

QString controlText(const QWidget* control)
{
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return {};
}

// The marks a control shows instead of its number (none at all when not one mark fits); nothing when it shows
// its text: it fits, it is no number, or the person is typing into it.
std::optional<QString> marksFor(const QWidget* control)
{
    const QFontMetrics metrics = control->fontMetrics();
    const int mark = metrics.horizontalAdvance(QLatin1Char('#'));
    if (const auto* box = qobject_cast<const QLineEdit*>(control)) {
        // A focused, editable box keeps showing its text, so the person typing never sees marks
        // instead of their entry.
        if (!readsAsNumber(box->text()) || (box->hasFocus() && !box->isReadOnly()))
            return std::nullopt;
        const int room = textArea(box, panelOption(box)).width();
        // The line edit keeps a pixel for its cursor.
        if (metrics.horizontalAdvance(box->text()) + 1 <= room)
            return std::nullopt;
        // For example, with 60 pixels of room, a text 60 wide needs 61 and gets marks; those marks
        // fill 59 pixels.
        return numberMarks(room - 1, mark);
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (!readsAsNumber(label->text()))
            return std::nullopt;
        const int room = textArea(label).width();
        if (metrics.horizontalAdvance(label->text()) <= room)
            return std::nullopt;
        return numberMarks(room, mark);
    }
    return std::nullopt;
}

// Paints what the line edit would: its panel, then the marks in the text colour for the enabled
// state, aligned as the box aligns its text (mirrored for right-to-left) and centred vertically.
void paintMarks(QLineEdit* box, const QString& marks)
{
    QPainter painter(box);
    const QStyleOptionFrame panel = panelOption(box);
    box->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, box);
    const QRect area = textArea(box, panel);
    const Qt::Alignment align = QStyle::visualAlignment(box->layoutDirection(), box->alignment());
    const QPalette::ColorGroup group = box->isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(box->palette().color(group, QPalette::Text));
    painter.setFont(box->font());
    painter.drawText(area, (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, marks);
}

void paintMarks(QLabel* label, const QString& marks)
{
    QPainter painter(label);
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    label->style()->drawItemText(&painter, textArea(label), int(align | Qt::TextSingleLine), label->palette(),
                                 label->isEnabled(), marks, label->foregroundRole());
}

// The filter is a child of its control, so it is deleted along with it; its object name is how
// install and shownNumberText recognise a ruled control.
class NumberFit : public QObject {
public:
    explicit NumberFit(QWidget* control) : QObject(control)
    {
        setObjectName(QStringLiteral("kelva_number_fit"));
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            // Only the parent's events are handled; everything else passes through untouched.
            if (watched != parent())
                return false;
            auto* control = static_cast<QWidget*>(watched);
            if (e->type() == QEvent::Paint) {
                const std::optional<QString> marks = marksFor(control);
                if (!marks)
                    return false;
                if (auto* box = qobject_cast<QLineEdit*>(control))
                    paintMarks(box, *marks);
                else if (auto* label = qobject_cast<QLabel*>(control))
                    paintMarks(label, *marks);
                // Swallowing the paint stops the control from drawing its clipped text over the
                // marks.
                return true;
            }
            // The tooltip is taken over only while marks stand; otherwise the control's own
            // tooltip handling runs.
            if (e->type() == QEvent::ToolTip && marksFor(control)) {
                // The whole number, at hand where the marks stand.
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), controlText(control), control);
                return true;
            }
            return false;
        });
    }
};

void install(QWidget* control)
{
    // Polish and repeated calls can reach this more than once; the lookup keeps a control to a
    // single filter.
    if (!control->findChild<NumberFit*>(QStringLiteral("kelva_number_fit"), Qt::FindDirectChildrenOnly))
        new NumberFit(control);
}

// A text box of its own in a window of the program, not the box of a combo or spin box nor a grid's editor.
bool isWindowsTextBox(const QLineEdit* box)
{
    // Any enclosing combo box, spin box or item view, at any depth, excludes the box.
    for (const QObject* o = box->parent(); o; o = o->parent())
        if (qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
            qobject_cast<const QAbstractItemView*>(o))
            return false;
    return box->window()->inherits("platform::Form");
}

class NumberBoxWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            // Polish arrives before a widget is first shown, so boxes created at any later time
            // are covered too.
            if (e->type() == QEvent::Polish)
                if (auto* box = qobject_cast<QLineEdit*>(watched); box && isWindowsTextBox(box))
                    install(box);
            return false;
        });
    }
};

}  // namespace

void showEveryNumberBoxWholeOrMarks()
{
    // The static initialiser makes the installation happen once however often this is called; the
    // watch belongs to the application object.
    static const bool installed = [] {
        auto* watch = new NumberBoxWatch;
        watch->setParent(qApp);
        qApp->installEventFilter(watch);
        return true;
    }();
    (void)installed;
}

void showNumberWholeOrMarks(QLineEdit* box)
{
    install(box);
}

void showNumberWholeOrMarks(QLabel* label)
{
    install(label);
}

QString shownNumberText(const QWidget* control)
{
    // Marks are reported only for controls that carry the filter; for any other control, what it
    // shows is its text.
    const bool ruled = control->findChild<NumberFit*>(QStringLiteral("kelva_number_fit"), Qt::FindDirectChildrenOnly);
    if (const std::optional<QString> marks = marksFor(control); ruled && marks)
        return *marks;
    return controlText(control);
}

}  // namespace platform

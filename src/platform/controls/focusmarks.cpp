#include "platform/controls/focusmarks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QTableView>
#include <QTextEdit>
#include <optional>

namespace platform {

namespace {

// The focus mark of a control: a focus rectangle around `rect` of the widget painted (the control or its viewport).
struct FocusMark {
    QWidget* control;
    QRect rect;
};

QAbstractScrollArea* areaOfViewport(QWidget* w)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w ? area : nullptr;
}

QRect insideEdge(const QRect& r)
{
    return r.adjusted(1, 1, -1, -1);
}

// The entry the arrows choose first in a view with no current entry, as wide as the view shows its rows; the
// whole view while it has no entry to show.
QRect firstEntry(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    const QRect all = view.viewport()->rect();
    for (int row = 0; model && row < model->rowCount(view.rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view.rootIndex());
        const QRect shown = view.visualRect(index);
        if (shown.isEmpty() || !(model->flags(index) & Qt::ItemIsEnabled))
            continue;
        if (qobject_cast<const QTableView*>(&view))
            return shown;
        return QRect(all.left(), shown.top(), all.width(), shown.height());
    }
    return insideEdge(all);
}

// The shown cells of the current entry's row, where the entry itself is in a hidden column (a grid's key column).
QRect rowOfHiddenEntry(const QAbstractItemView& view, const QModelIndex& current)
{
    QRect row;
    for (int column = 0; column < view.model()->columnCount(current.parent()); ++column)
        row |= view.visualRect(current.siblingAtColumn(column));
    return row & view.viewport()->rect();
}

// A text area that shows no caret: a read-only one the keys do not select in.
bool showsNoCaret(const QAbstractScrollArea& area)
{
    Qt::TextInteractionFlags flags;
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(&area))
        flags = text->textInteractionFlags();
    else if (const auto* rich = qobject_cast<const QTextEdit*>(&area))
        flags = rich->textInteractionFlags();
    else
        return false;
    return !(flags & (Qt::TextEditable | Qt::TextSelectableByKeyboard));
}

// Where the widget about to paint shows a focus that its style would not show; nothing when it shows none or its
// style does (a box, a list with a current entry, a button the focus makes stand out).
std::optional<FocusMark> focusMarkOn(QWidget* w)
{
    if (auto* bar = qobject_cast<QScrollBar*>(w))
        return bar->hasFocus() ? std::optional(FocusMark{bar, insideEdge(bar->rect())}) : std::nullopt;
    // The default button stands out the same with the focus and without it.
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (!button->hasFocus() || !button->isDefault())
            return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.features |= QStyleOptionButton::DefaultButton;
        return FocusMark{button, button->style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, button)};
    }
    QAbstractScrollArea* area = areaOfViewport(w);
    if (!area || !area->hasFocus())
        return std::nullopt;
    if (qobject_cast<QGraphicsView*>(area) || showsNoCaret(*area))
        return FocusMark{area, insideEdge(w->rect())};
    auto* view = qobject_cast<QAbstractItemView*>(area);
    if (!view)
        return std::nullopt;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return FocusMark{area, firstEntry(*view)};
    if (!view->visualRect(current).isEmpty())
        return std::nullopt;
    const QRect row = rowOfHiddenEntry(*view, current);
    return row.isEmpty() ? std::nullopt : std::optional(FocusMark{area, row});
}

// The dotted focus rectangle of the desktop's controls, which the grids draw on their current cell too.
void drawFocusMark(QWidget& on, const FocusMark& mark)
{
    static QPointer<QStyle> dotted = [] {
        QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(qApp);
        return style;
    }();
    QStyle* style = dotted ? dotted.data() : mark.control->style();
    QPainter painter(&on);
    QStyleOptionFocusRect option;
    option.initFrom(mark.control);
    // Shown however the focus came, as the controls whose style draws their focus show it.
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.rect = mark.rect;
    option.backgroundColor = on.palette().color(on.backgroundRole());
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, mark.control);
}

class FocusMarks : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!watched->isWidgetType() || watched == painting_)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            // An area takes the focus itself; its mark is drawn in its viewport.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
                area->viewport()->update();
            return false;
        }
        if (e->type() != QEvent::Paint)
            return false;
        const std::optional<FocusMark> mark = focusMarkOn(w);
        if (!mark)
            return false;
        // The control paints itself first, the mark goes over it.
        painting_ = w;
        QCoreApplication::sendEvent(w, e);
        painting_ = nullptr;
        drawFocusMark(*w, *mark);
        return true;
    }

private:
    QPointer<QObject> painting_;
};

}  // namespace

void markEveryFocus()
{
    static const bool installed = [] {
        auto* marks = new FocusMarks;
        marks->setParent(qApp);
        qApp->installEventFilter(marks);
        return true;
    }();
    (void)installed;
}

}  // namespace platform

#include "platform/controls/focusmarks.h"
#include "platform/forms/guarded.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QItemSelectionModel>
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

// The focus mark of a control: a focus rectangle around `rect` of the widget painted (the control or its viewport),
// in the colour that stands out from `under`, what it is drawn over (the widget's background where not given).
struct FocusMark {
    QWidget* control;
    QRect rect;
    QColor under = {};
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

// Where an entry of a view is shown: a table's cell, a list's entry as wide as the view shows its rows.
QRect entryShown(const QAbstractItemView& view, const QModelIndex& index)
{
    const QRect shown = view.visualRect(index);
    if (shown.isEmpty() || qobject_cast<const QTableView*>(&view))
        return shown;
    const QRect all = view.viewport()->rect();
    return QRect(all.left(), shown.top(), all.width(), shown.height());
}

// The entry the arrows choose first in a view with no current entry; the whole view while it has no entry to show.
QRect firstEntry(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    for (int row = 0; model && row < model->rowCount(view.rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view.rootIndex());
        const QRect shown = entryShown(view, index);
        if (!shown.isEmpty() && (model->flags(index) & Qt::ItemIsEnabled))
            return shown;
    }
    return insideEdge(view.viewport()->rect());
}

// A view whose style draws the desktop's dotted rectangle on its current entry itself (the grids).
bool drawsDottedFocus(const QAbstractItemView& view)
{
    return view.style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

// The current entry of a list as the desktop marks it: a dotted rectangle around the entry, over its highlight
// when it is chosen. A drop-down's list marks only the entry under the pointer, as the desktop's does.
std::optional<FocusMark> currentEntryMark(QAbstractItemView& view, const QModelIndex& current)
{
    if (drawsDottedFocus(view) || view.window()->windowType() == Qt::Popup)
        return std::nullopt;
    const QRect shown = entryShown(view, current) & view.viewport()->rect();
    if (shown.isEmpty())
        return std::nullopt;
    const bool chosen = view.selectionModel() && view.selectionModel()->isSelected(current);
    const QPalette::ColorGroup group = view.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor under = chosen ? view.palette().color(group, QPalette::Highlight)
                                : view.viewport()->palette().color(group, view.viewport()->backgroundRole());
    return FocusMark{&view, shown, under};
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

// Where the widget about to paint shows a focus that its style would not show, or would show too faintly for the
// clerk to see (a list's current entry, whose highlight hides the style's mark); nothing when it shows none or its
// style does (a box, a grid's current cell, a button the focus makes stand out).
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
        return currentEntryMark(*view, current);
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
    option.backgroundColor = mark.under.isValid() ? mark.under : on.palette().color(on.backgroundRole());
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, mark.control);
}

class FocusMarks : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            if (!watched->isWidgetType() || watched == painting_)
                return false;
            auto* w = static_cast<QWidget*>(watched);
            // The style shows the focus of most controls (check boxes, options, drop-downs, tab strips, buttons) only in
            // a window where the focus has moved by the keys. The clerk sees it from the moment a window opens, however
            // it was opened and however the focus came: the window counts as one the keys have moved in from the first.
            if ((e->type() == QEvent::Show && w->isWindow()) || e->type() == QEvent::FocusIn)
                w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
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
        });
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

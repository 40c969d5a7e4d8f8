#include "platform/forms/focuschain.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QRegion>
#include <QWidget>

namespace platform {

namespace {

// The widget that takes the focus in the control's place (a spin box's line edit).
QWidget* deepestProxy(const QWidget* w)
{
    QWidget* proxy = w->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy;
}

bool takesTab(const QWidget& window, const QWidget& w)
{
    const QWidget* proxy = deepestProxy(&w);
    const QWidget& taker = proxy ? *proxy : w;
    // Qt keeps Tab off the options of a group that are not chosen as they are clicked, though not as the program
    // sets them: which option is a stop is the group's rule below, whatever Qt left.
    const bool tab = qobject_cast<const QRadioButton*>(&taker) ? taker.focusPolicy() != Qt::NoFocus
                                                               : (taker.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    return tab && taker.isEnabled() && w.isEnabled() && w.isVisibleTo(&window) && w.window() == &window;
}

// Seen by the clerk: some of it is neither clipped away by its frames nor under an opaque part of the window
// stacked above it.
bool seen(const QWidget& w)
{
    return !w.isVisible() || !w.visibleRegion().isEmpty();
}

// The options that choose among each other with the option: its exclusive button group, else the options of
// the same panel.
bool exclusiveTogether(const QRadioButton& a, const QRadioButton& b)
{
    if (a.group() || b.group())
        return a.group() == b.group() && a.group()->exclusive();
    return a.autoExclusive() && b.autoExclusive() && a.parentWidget() == b.parentWidget();
}

QList<QRadioButton*> groupOf(const QRadioButton& option)
{
    QList<QRadioButton*> group;
    const QList<QRadioButton*> candidates =
        option.group() ? [&] {
            QList<QRadioButton*> found;
            for (QAbstractButton* b : option.group()->buttons())
                if (auto* r = qobject_cast<QRadioButton*>(b))
                    found << r;
            return found;
        }()
                       : option.parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (QRadioButton* r : candidates)
        if (r != &option && exclusiveTogether(option, *r))
            group << r;
    return group;
}

// The option stands for its group in the chain: it is the chosen one, or none is chosen and it comes first.
bool groupStop(const QWidget& window, const QRadioButton& option)
{
    if (option.isChecked())
        return true;
    QList<QRadioButton*> usable;
    for (QRadioButton* r : groupOf(option))
        if (takesTab(window, *r) && seen(*r))
            usable << r;
    for (QRadioButton* r : usable)
        if (r->isChecked())
            return false;
    // None chosen: the first of the group in the window's order.
    for (const QWidget* w = option.previousInFocusChain(); w && w != &window && w != &option;
         w = w->previousInFocusChain())
        if (usable.contains(w))
            return false;
    return true;
}

}  // namespace

bool isTabStop(const QWidget& window, const QWidget& control)
{
    if (!takesTab(window, control) || !seen(control))
        return false;
    if (const auto* option = qobject_cast<const QRadioButton*>(&control))
        return groupStop(window, *option);
    return true;
}

QWidget* nextTabStop(QWidget& window, bool next)
{
    QWidget* from = window.focusWidget();
    if (!from)
        from = &window;
    // Qt's walk: the whole ring forward, a control with a focus proxy counting once (entered from outside, never
    // from its own proxy); backwards is the last stop before the control left.
    QWidget* found = nullptr;
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        const QWidget* proxy = deepestProxy(w);
        const bool composite = proxy && (next ? proxy->isAncestorOf(w) : w->isAncestorOf(proxy));
        if (composite || proxy == from || !isTabStop(window, *w))
            continue;
        found = w;
        if (next)
            break;
    }
    return found;
}

}  // namespace platform

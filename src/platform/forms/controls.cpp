#include "platform/forms/controls.h"

#include "platform/dao/Error.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/twips.h"
#include "platform/forms/guarded.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <QTextEdit>
#include <utility>
#include <vector>

namespace platform {

namespace {

bool isTab(const QKeyEvent& k)
{
    return (k.key() == Qt::Key_Tab || k.key() == Qt::Key_Backtab) &&
           !(k.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

bool isPlainEnter(const QKeyEvent& k)
{
    return (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter) &&
           (k.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

namespace {

// The handlers of one control, kept in a child object that also filters the control's events.
class EventHook : public QObject {
public:
    explicit EventHook(QWidget* control) : QObject(control), control_(control)
    {
        setObjectName(QStringLiteral("kelva_event_hook"));
        control->installEventFilter(this);
    }

    std::function<void()> click;
    // A drop-down's click has run for a change of its entry that no pick has reported yet: Qt reports a pick
    // (activated) after the change it makes. Its open list, shown again, starts a pick afresh.
    bool changeClicked = false;
    QPointer<QWidget> dropDownList;
    // An option button's click handlers, and whether it was set on since its last press.
    std::vector<std::function<void()>> optionClick;
    bool optionOnSincePress = false;
    std::vector<std::function<void(int&)>> keyPress;
    std::vector<std::function<void(int&, int)>> keyDown, keyUp;
    std::vector<std::function<void(int, int, double, double)>> mouseDown, mouseUp;
    std::vector<std::function<void()>> dblClick, gotFocus, lostFocus;
    // Set as the control's window is destroyed: its event procedures are gone with it.
    bool silenced = false;

    void raiseGotFocus()
    {
        for (auto& h : gotFocus)
            guarded([&] { h(); });
    }
    void raiseLostFocus()
    {
        for (auto& h : lostFocus)
            guarded([&] { h(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            if (watched == dropDownList.data() && e->type() == QEvent::Show)
                changeClicked = false;
            if (watched != control_ || silenced)
                return false;
            switch (e->type()) {
            case QEvent::KeyPress:
                return onKey(static_cast<QKeyEvent*>(e), true);
            case QEvent::KeyRelease:
                return onKey(static_cast<QKeyEvent*>(e), false);
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease: {
                auto* m = static_cast<QMouseEvent*>(e);
                auto& list = e->type() == QEvent::MouseButtonPress ? mouseDown : mouseUp;
                const int button = m->button() == Qt::LeftButton    ? vbLeftButton
                                   : m->button() == Qt::RightButton ? vbRightButton
                                                                    : vbMiddleButton;
                for (auto& h : list)
                    guarded([&] {
                        h(button, vbShift(m->modifiers()), twips(1) * m->position().x(), twips(1) * m->position().y());
                    });
                return false;
            }
            case QEvent::MouseButtonDblClick:
                for (auto& h : dblClick)
                    guarded([&] { h(); });
                return false;
            case QEvent::FocusIn:
            case QEvent::FocusOut: {
                if (e->type() == QEvent::FocusIn)
                    keepUnchosen();
                if (!isOldFocusChange(static_cast<QFocusEvent*>(e), control_))
                    return false;
                if (e->type() == QEvent::FocusIn)
                    raiseGotFocus();
                else
                    raiseLostFocus();
                return false;
            }
            default:
                return false;
            }
        });
    }

private:
    // A list box the focus enters with no entry chosen keeps none: Qt would make its first entry the current one,
    // which the list's click takes for the clerk's choice. The arrows and a click choose as usual.
    void keepUnchosen()
    {
        if (auto* list = qobject_cast<QListWidget*>(control_); list && list->currentRow() < 0)
            list->setCurrentIndex(QModelIndex());
    }

    bool onKey(QKeyEvent* k, bool down)
    {
        if (resending_)
            return false;
        // Tab and Shift+Tab move the focus on before any key event of the control, as on the desktop.
        if (down && isTab(*k))
            return false;
        // Enter whose handler moved the focus on (to the button the clerk's next Enter presses) has done its
        // work: it goes no further, to the window's Enter rule.
        const QPointer<QWidget> focusBefore = control_->window()->focusWidget();
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const auto movedFocus = [&] { return enter && down && control_->window()->focusWidget() != focusBefore; };
        int code = vbKeyCode(k->key());
        const int shift = vbShift(k->modifiers());
        for (auto& h : down ? keyDown : keyUp) {
            const int before = code;
            if (before != 0)
                guarded([&] { h(code, shift); });
            if (before != 0 && code == 0)
                return true;
        }
        if (movedFocus())
            return true;
        // Enter with Ctrl, Shift, Alt or Meta types no character.
        if (!down || keyPress.empty() || k->text().isEmpty() || (enter && !isPlainEnter(*k)))
            return false;
        const int original = k->text().at(0).unicode();
        int ascii = original;
        for (auto& h : keyPress)
            guarded([&] { h(ascii); });
        if (ascii == 0 || movedFocus())
            return true;
        if (ascii == original)
            return false;
        // The handler typed another character: deliver that one instead.
        const QChar c(ascii);
        QKeyEvent replaced(QEvent::KeyPress, c.isLetter() ? int(c.toUpper().unicode()) : int(ascii), k->modifiers(),
                           QString(c));
        resending_ = true;
        QApplication::sendEvent(control_, &replaced);
        resending_ = false;
        return true;
    }

    QWidget* control_;
    bool resending_ = false;
};

// Remembers the window that lost the activation last, so that a focus event caused by activation can tell
// where the activation came from.
class ActivationWatch : public QObject {
public:
    QPointer<QWidget> lastDeactivated;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            if (e->type() == QEvent::WindowDeactivate && watched->isWidgetType())
                lastDeactivated = static_cast<QWidget*>(watched)->window();
            return false;
        });
    }
};

ActivationWatch& activationWatch()
{
    static ActivationWatch* watch = [] {
        auto* w = new ActivationWatch;
        w->setParent(qApp);
        qApp->installEventFilter(w);
        return w;
    }();
    return *watch;
}

bool isProgramWindow(const QWidget* window)
{
    return window && window->inherits("platform::Form");
}

bool isArrow(const QKeyEvent& k)
{
    const int key = k.key();
    return (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) &&
           !(k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier));
}

bool sameOptionGroup(const QRadioButton* a, const QRadioButton* b)
{
    if (a->group() || b->group())
        return a->group() == b->group();
    return a->autoExclusive() && b->autoExclusive() && a->parentWidget() == b->parentWidget();
}

// The desktop's keys in the windows of the program, taken before the control and Qt's own handling see them:
// - Tab in a multi-line box moves the focus on, as in every other box;
// - Enter with Ctrl, Shift, Alt or Meta presses no button (Qt's default buttons would press themselves), in the
//   message boxes and other dialogs of the seam as well;
// - an arrow key in an option group chooses the option it moves the focus to, and runs its click once;
// - an Alt key that several items of a menu bar share opens the first of their menus, and pressed again the next
//   one; it runs no command of the bar (Qt would take turns among the items and run a command as its turn came),
//   which the arrow keys reach from an open menu;
// - a menu opened by its key starts on its first entry, so that Enter runs it, whether the key came with Alt held,
//   after Alt alone (the bar's keyboard mode) or while a menu of the bar is open; there the key of a menu opens
//   the next menu of that key, Alt+letter always, a letter alone when no entry of the open menu has it.
class KeyRules : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            if (e->type() == QEvent::Shortcut)
                if (auto* bar = qobject_cast<QMenuBar*>(watched))
                    if (const auto* shortcut = static_cast<QShortcutEvent*>(e); shortcut->isAmbiguous())
                        return sharedMenuKey(*bar, shortcut->key());
            if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || arrowing_)
                return false;
            auto* control = static_cast<QWidget*>(watched);
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Alt) {
                // Alt closes an open menu; the menu key that follows with Alt held opens the next one.
                if (!k->isAutoRepeat()) {
                    const QMenuBar* bar = barOfMenu(control);
                    QAction* open = bar ? bar->activeAction() : nullptr;
                    leftByAlt_ = open && open->menu() && open->menu()->isVisible() ? open : nullptr;
                }
                return false;
            }
            if (QMenuBar* bar = barOfMenuKey(control, *k))
                return sharedMenuKey(*bar, QKeySequence(Qt::ALT | k->key()));
            leftByAlt_ = nullptr;
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (enter && !isPlainEnter(*k) && qobject_cast<QPushButton*>(control))
                return true;
            if (!isProgramWindow(control->window()))
                return false;
            if (isTab(*k)) {
                if (auto* notes = qobject_cast<QPlainTextEdit*>(control))
                    notes->setTabChangesFocus(true);
                else if (auto* rich = qobject_cast<QTextEdit*>(control))
                    rich->setTabChangesFocus(true);
                return false;
            }
            if (auto* option = qobject_cast<QRadioButton*>(control); option && isArrow(*k))
                return arrow(option, e);
            return false;
        });
    }

private:
    // Opens the menu of the bar whose access key is `key` after the one open now, else the first, on its first
    // entry.
    bool sharedMenuKey(QMenuBar& bar, const QKeySequence& key)
    {
        const QPointer<QAction> leftByAlt = std::exchange(leftByAlt_, nullptr);
        QList<QAction*> sharing;
        for (QAction* a : bar.actions())
            if (a->menu() && a->isVisible() && a->isEnabled() && QKeySequence::mnemonic(a->text()) == key)
                sharing << a;
        if (sharing.isEmpty())
            return false;
        // The bar's keyboard mode marks an item without opening its menu: the key then opens the first.
        QAction* open = bar.activeAction();
        if (open && !(open->menu() && open->menu()->isVisible()))
            open = nullptr;
        if (!open && leftByAlt && bar.actions().contains(leftByAlt.data()))
            open = leftByAlt;
        QAction* next = sharing[(sharing.indexOf(open) + 1) % sharing.size()];
        bar.setActiveAction(next);
        for (QAction* entry : next->menu()->actions())
            if (entry->isVisible() && entry->isEnabled() && !entry->isSeparator()) {
                next->menu()->setActiveAction(entry);
                break;
            }
        return true;
    }

    // The menu bar a letter key reaches as the key of its menus: a key with Alt or none, to the bar in its
    // keyboard mode (Qt's own choice among items sharing the letter skips the first) or to an open menu of the
    // bar, where a letter alone is first the key of the menu's own entries.
    static QMenuBar* barOfMenuKey(QWidget* to, const QKeyEvent& k)
    {
        const Qt::KeyboardModifiers mods = k.modifiers() & ~Qt::KeypadModifier;
        if ((mods != Qt::NoModifier && mods != Qt::AltModifier) || k.key() < Qt::Key_A || k.key() > Qt::Key_Z)
            return nullptr;
        if (auto* bar = qobject_cast<QMenuBar*>(to))
            return bar;
        return mods == Qt::AltModifier ? barOfMenu(to) : nullptr;
    }

    // The menu bar whose menu (or a submenu of it) `w` is.
    static QMenuBar* barOfMenu(QWidget* w)
    {
        for (; qobject_cast<QMenu*>(w); w = w->parentWidget())
            if (auto* bar = qobject_cast<QMenuBar*>(w->parentWidget()))
                return bar;
        return nullptr;
    }

    bool arrow(QRadioButton* from, QEvent* e)
    {
        // Qt moves the focus within the group, and chooses the option it lands on only when the one left was on.
        const bool chosenByQt = from->isChecked();
        arrowing_ = true;
        QApplication::sendEvent(from, e);
        arrowing_ = false;
        auto* to = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        if (to && to != from && !chosenByQt && sameOptionGroup(from, to))
            to->click();
        return true;
    }

    bool arrowing_ = false;
    // The bar's item whose menu the Alt key now held closed.
    QPointer<QAction> leftByAlt_;
};

EventHook* hook(QWidget* control)
{
    followKeyRules();
    if (auto* h = control->findChild<EventHook*>(QStringLiteral("kelva_event_hook"), Qt::FindDirectChildrenOnly))
        return h;
    return new EventHook(control);
}

EventHook* existingHook(const QWidget* control)
{
    return control->findChild<EventHook*>(QStringLiteral("kelva_event_hook"), Qt::FindDirectChildrenOnly);
}

// The got- or lost-focus handlers of a control whose focus the program moves itself: those hooked here, and a
// grid's own, which it raises from its focus events (its cell editor's focus counts as the grid's).
void raiseFocusHandlers(QWidget* control, bool got)
{
    if (EventHook* h = existingHook(control))
        got ? h->raiseGotFocus() : h->raiseLostFocus();
    if (auto* grid = qobject_cast<DBGrid*>(control))
        if (const auto& handler = got ? grid->GotFocus : grid->LostFocus)
            guarded(handler);
}

void runClick(QWidget* control)
{
    if (EventHook* h = existingHook(control); h && h->click)
        guarded([&] { h->click(); });
}

QPointer<QWidget> focusArriving;

}  // namespace

void followKeyRules()
{
    activationWatch();
    static QPointer<KeyRules> rules;
    if (rules || !qApp)
        return;
    rules = new KeyRules;
    rules->setParent(qApp);
    qApp->installEventFilter(rules);
}

namespace {

// What a combo box and a list box share, each in its own words: the current entry and its change.
void setCurrent(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
}
void setCurrent(QListWidget* list, int index)
{
    list->setCurrentRow(index);
}
int current(const QComboBox* list)
{
    return list->currentIndex();
}
int current(const QListWidget* list)
{
    return list->currentRow();
}
auto currentChanged(QComboBox*)
{
    return &QComboBox::currentIndexChanged;
}
auto currentChanged(QListWidget*)
{
    return &QListWidget::currentRowChanged;
}

template <class List>
void hookListClick(List* list, std::function<void()> handler)
{
    EventHook* h = hook(list);
    h->click = std::move(handler);
    QObject::connect(list, currentChanged(list), list, [list, h](int index) {
        platform::fromToolkit([&] {
            if (index < 0)
                return;
            h->changeClicked = true;
            runClick(list);
        });
    });
}

// A pick in a drop-down's open list is its click, also of the entry it shows already, which changes nothing. Qt
// reports every pick (activated), a pick that changes the entry after the change has clicked for it: that one runs
// no second click. The arrow keys and the wheel on the closed box report only changes.
void hookPicks(QComboBox* box)
{
    EventHook* h = hook(box);
    if (h->dropDownList)
        return;
    h->dropDownList = box->view()->window();
    h->dropDownList->installEventFilter(h);
    QObject::connect(box, &QComboBox::activated, h, [box, h](int index) {
        platform::fromToolkit([&] {
            if (!std::exchange(h->changeClicked, false) && index >= 0)
                runClick(box);
        });
    });
}

template <class List>
void clearAnyList(List* list)
{
    const QSignalBlocker block(list);
    list->clear();
}

template <class List>
void fillAnyList(List* list, const QStringList& items)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
    setCurrent(list, -1);
}

template <class List>
void setAnyListIndex(List* list, int index)
{
    if (index < -1 || index >= list->count())
        throw dao::Error(380, QStringLiteral("Invalid property value"));
    if (index >= 0 && index == current(list)) {
        runClick(list);
        return;
    }
    setCurrent(list, index);
}

}  // namespace

void makeDropDown(QComboBox* box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Qt completes the typed text from the list, in the box.
    box->setCompleter(nullptr);
    // And it chooses the entry whose text the box holds when Enter is pressed there or the box loses the focus, which
    // opening the list does: the entry's click would run with nothing picked.
    QLineEdit* edit = box->lineEdit();
    QObject::disconnect(edit, &QLineEdit::returnPressed, box, nullptr);
    QObject::disconnect(edit, &QLineEdit::editingFinished, box, nullptr);
}

// Both kinds of list, each call once for a combo box and once for a list box.
void onClick(QComboBox* list, std::function<void()> handler)
{
    if (list->isEditable())
        makeDropDown(list);
    hookListClick(list, std::move(handler));
    if (list->isEditable())
        hookPicks(list);
}
void onClick(QListWidget* list, std::function<void()> handler)
{
    hookListClick(list, std::move(handler));
}
void clearList(QComboBox* list)
{
    clearAnyList(list);
}
void clearList(QListWidget* list)
{
    clearAnyList(list);
}
void fillList(QComboBox* list, const QStringList& items)
{
    fillAnyList(list, items);
}
void fillList(QListWidget* list, const QStringList& items)
{
    fillAnyList(list, items);
}
void setListIndex(QComboBox* list, int index)
{
    setAnyListIndex(list, index);
}
void setListIndex(QListWidget* list, int index)
{
    setAnyListIndex(list, index);
}
int listIndex(const QComboBox* list)
{
    return current(list);
}
int listIndex(const QListWidget* list)
{
    return current(list);
}

void addItem(QComboBox* list, const QString& item)
{
    const QSignalBlocker block(list);
    const int index = list->currentIndex();
    list->addItem(item);
    list->setCurrentIndex(index);
}

void addItem(QComboBox* list, const QString& item, int data)
{
    addItem(list, item);
    list->setItemData(list->count() - 1, data);
}

void removeItem(QComboBox* list, int index)
{
    const QSignalBlocker block(list);
    list->removeItem(index);
}

int itemData(const QComboBox* list, int index)
{
    return list->itemData(index).toInt();
}

void addItem(QListWidget* list, const QString& item)
{
    const QSignalBlocker block(list);
    list->addItem(item);
}

void onChange(QLineEdit* box, std::function<void()> handler)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [h = std::move(handler)] { guarded(h); });
}

void onChange(QComboBox* box, std::function<void()> handler)
{
    if (box->isEditable())
        makeDropDown(box);
    QObject::connect(box, &QComboBox::editTextChanged, box, [h = std::move(handler)] { guarded(h); });
}

void setText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

void setComboText(QComboBox* box, const QString& text)
{
    if (box->isEditable()) {
        if (box->currentText() != text)
            box->setEditText(text);
        return;
    }
    const int index = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        throw dao::Error(383, QStringLiteral("'Text' property is read-only"));
    setListIndex(box, index);
}

void onClick(QCheckBox* box, std::function<void()> handler)
{
    QObject::connect(box, &QCheckBox::stateChanged, box, [h = std::move(handler)] { guarded(h); });
}

namespace {

void runOptionClick(QRadioButton* option)
{
    EventHook* h = existingHook(option);
    if (!h)
        return;
    // A handler may wire another one: run those there were.
    const std::vector<std::function<void()>> handlers = h->optionClick;
    for (const auto& handler : handlers)
        guarded(handler);
}

}  // namespace

// An option's click runs once each time it is set on, also when it was on already: the clerk's click on it
// (mouse, Space, arrow keys) and the program setting it. Every click raises pressed first and clicked last,
// with the change of value, if any, between them: a click that turned the option on has run its click then.
void onClick(QRadioButton* option, std::function<void()> handler)
{
    EventHook* h = hook(option);
    h->optionClick.push_back(std::move(handler));
    if (h->optionClick.size() > 1)
        return;
    QObject::connect(option, &QAbstractButton::pressed, h, [h] { h->optionOnSincePress = false; });
    QObject::connect(option, &QAbstractButton::toggled, h, [h, option](bool on) {
        platform::fromToolkit([&] {
            if (!on)
                return;
            h->optionOnSincePress = true;
            runOptionClick(option);
        });
    });
    QObject::connect(option, &QAbstractButton::clicked, h, [h, option] {
        platform::fromToolkit([&] {
            if (!std::exchange(h->optionOnSincePress, false))
                runOptionClick(option);
        });
    });
}

int checkValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void setCheckValue(QCheckBox* box, int value)
{
    if (value < 0 || value > 2)
        throw dao::Error(380, QStringLiteral("Invalid property value"));
    if (value == 2)
        box->setTristate(true);
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void setOptionValue(QRadioButton* option, bool value)
{
    if (value && option->isChecked())
        runOptionClick(option);
    else
        option->setChecked(value);
}

void onKeyPress(QWidget* control, std::function<void(int&)> handler)
{
    hook(control)->keyPress.push_back(std::move(handler));
}

void onKeyDown(QWidget* control, std::function<void(int&, int)> handler)
{
    hook(control)->keyDown.push_back(std::move(handler));
}

void onKeyUp(QWidget* control, std::function<void(int&, int)> handler)
{
    hook(control)->keyUp.push_back(std::move(handler));
}

void onMouseDown(QWidget* control, std::function<void(int, int, double, double)> handler)
{
    hook(control)->mouseDown.push_back(std::move(handler));
}

void onMouseUp(QWidget* control, std::function<void(int, int, double, double)> handler)
{
    hook(control)->mouseUp.push_back(std::move(handler));
}

void onDblClick(QWidget* control, std::function<void()> handler)
{
    hook(control)->dblClick.push_back(std::move(handler));
}

void onGotFocus(QWidget* control, std::function<void()> handler)
{
    hook(control)->gotFocus.push_back(std::move(handler));
}

void onLostFocus(QWidget* control, std::function<void()> handler)
{
    hook(control)->lostFocus.push_back(std::move(handler));
}

namespace {

// The focus is in a window of the control's own (a list's drop-down), whose parent chain leads to the control.
bool inOwnPopup(const QWidget* focus, const QWidget* control)
{
    if (!focus || focus->window() == control->window())
        return false;
    for (const QObject* o = focus; o; o = o->parent())
        if (o == control)
            return true;
    return false;
}

}  // namespace

void silenceEventProcedures(QWidget* window)
{
    for (QObject* hook : window->findChildren<QObject*>(QStringLiteral("kelva_event_hook")))
        static_cast<EventHook*>(hook)->silenced = true;
}

bool isOldFocusChange(const QFocusEvent* event, const QWidget* control)
{
    // A list's first drop-down moves the focus into itself without the popup's reason: the list keeps it.
    if (event->type() == QEvent::FocusOut && inOwnPopup(QApplication::focusWidget(), control))
        return false;
    switch (event->reason()) {
    case Qt::PopupFocusReason:
        return false;
    case Qt::ActiveWindowFocusReason: {
        const QWidget* own = control->window();
        if (event->type() == QEvent::FocusOut) {
            const QWidget* next = QApplication::activeWindow();
            return isProgramWindow(next) && next != own;
        }
        const QWidget* previous = activationWatch().lastDeactivated;
        return isProgramWindow(previous) && previous != own;
    }
    default:
        return true;
    }
}

QWidget* ActiveControl()
{
    if (focusArriving)
        return focusArriving;
    if (QWidget* w = QApplication::focusWidget())
        return w;
    if (QWidget* window = QApplication::activeWindow())
        return window->focusWidget();
    return nullptr;
}

void SetFocus(QWidget* control)
{
    QWidget* window = control->window();
    if (window->isActiveWindow()) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The window is not active (a window being loaded, or tests without a window manager): Qt would only
    // note the focus for later, so the handlers run here, in the old order.
    QPointer<QWidget> leaving = window->focusWidget();
    if (leaving == control)
        return;
    focusArriving = control;
    if (leaving)
        raiseFocusHandlers(leaving, false);
    focusArriving = nullptr;
    control->setFocus(Qt::OtherFocusReason);
    raiseFocusHandlers(control, true);
}

int vbKeyCode(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;  // 65..90, as the old codes
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;  // 48..57
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

int vbShift(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= vbAltMask;
    return shift;
}

}  // namespace platform

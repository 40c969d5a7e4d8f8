#include "platform/forms/Form.h"

#include "platform/controls/focusmarks.h"
#include "platform/controls/numberfit.h"
#include "platform/controls/twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/controls.h"
#include "platform/forms/focuschain.h"
#include "platform/forms/guarded.h"
#include "platform/seam/Seam.h"

#include <QApplication>
#include <QTimer>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace platform {

void useDesignFont(QWidget* windowOrPanel)
{
    QFont font = windowOrPanel->font();
    font.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    font.setPointSizeF(8);
    windowOrPanel->setFont(font);
}

void raiseWindow(QWidget& window)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window.raise();
}

namespace {

void blockSignalsBelow(const QObject& parent) noexcept
{
    for (QObject* child : parent.children()) {
        child->blockSignals(true);
        blockSignalsBelow(*child);
    }
}

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    showEveryNumberBoxWholeOrMarks();
    markEveryFocus();
    followKeyRules();
}

Form::~Form()
{
    FormRegistry::destroying(*this);
    // The window's own part is gone by now; its controls are deleted after this, and a list losing its model
    // or a box losing focus on the way would run an event procedure of the window that no longer exists.
    // Walked without a list of them, which would need memory the closing may not have.
    blockSignalsBelow(*this);
    cleanUp([this] { silenceEventProcedures(this); });
}

void Form::placeOverMainWindow()
{
    if (isVisible())
        return;
    Form* owner = forms().mainForm();
    if (!owner || owner == this || !owner->isVisible() || owner->isMinimized())
        return;
    if (!parentWidget() && !(windowFlags() & Qt::WindowStaysOnTopHint)) {
        // An owned window is a transient of its owner, which is what keeps it above the owner. X11 marks a
        // window transient (WM_TRANSIENT_FOR) only when it is of a dialog's type: a plain window becomes one,
        // with the same title bar.
        Qt::WindowFlags flags = windowFlags();
        if ((flags & Qt::WindowType_Mask) == Qt::Window)
            flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
        setParent(owner, flags);
    }
    if (std::exchange(placed_, true))
        return;
    const QRect over = owner->frameGeometry();
    QPoint topLeft = over.center() - QPoint(width() / 2, height() / 2);
    // Whole on the main window's screen, title bar included.
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(topLeft);
}

void Form::Show(int modal)
{
    if (modal == vbModal) {
        const ActivationReturn back;
        seam().ShowModal(*this);
        return;
    }
    placeOverMainWindow();
    const bool shownAlready = isVisible();
    show();
    raiseWindow(*this);
    activateWindow();
    if (!shownAlready)
        ActivationReturn::shownInFront(*this);
    // The shown window is the active one before Show returns, as it was; Qt's own activation event that
    // follows finds it active already.
    if (loaded_ && !unloading_)
        forms().activated(*this);
}

namespace {
// The window the last dialog gave the activation back to, until the event loop runs again.
QPointer<QWidget> givenBack;
// The window last shown modeless, and how many have been.
QPointer<QWidget> lastShownInFront;
unsigned shownInFrontCount = 0;
}  // namespace

void ActivationReturn::shownInFront(QWidget& window)
{
    lastShownInFront = &window;
    ++shownInFrontCount;
}

QWidget* ActivationReturn::activeWindow()
{
    // A window's Form_Activate runs as the program shows it, before the window system has handed it the
    // activation (until then it names the window before it, as a dialog's giving back does): a dialog of that
    // Form_Activate belongs to the window shown.
    if (Form* shown = forms().activating(); shown && shown->isVisible())
        return shown;
    if (givenBack && givenBack->isVisible())
        return givenBack;
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

ActivationReturn::ActivationReturn() : opener_(activeWindow()), shownBefore_(shownInFrontCount)
{
    if (!opener_)
        opener_ = forms().activeForm();
}

ActivationReturn::ActivationReturn(QWidget* owner) : ActivationReturn()
{
    if ((!opener_ || !opener_->isVisible()) && owner)
        opener_ = owner->window();
}

ActivationReturn::~ActivationReturn()
{
    // Also made as a failure is told (its message box): giving the activation back must not fail again.
    cleanUp([this] { giveBack(); });
}

void ActivationReturn::giveBack()
{
    // A window the dialog's command showed modeless is in front of the opener.
    if (shownInFrontCount != shownBefore_ && lastShownInFront && lastShownInFront->isVisible())
        opener_ = lastShownInFront;
    // The window manager gives the activation to the dialog's owner, the main window, not to its opener; it
    // does so after the dialog is gone, so the opener asks for it even when it still counts as active.
    if (!opener_ || !opener_->isVisible())
        return;
    raiseWindow(*opener_);
    opener_->activateWindow();
    // A dialog shown before the window system has handed the activation over (the next message of the same
    // command) belongs to this window too.
    const bool waiting = givenBack;
    givenBack = opener_;
    if (!waiting)
        QTimer::singleShot(0, qApp, [] { givenBack = nullptr; });
    if (auto* form = qobject_cast<Form*>(opener_.data()); form && form->isLoaded() && !form->isUnloading())
        forms().activated(*form);
}

bool Form::Unload()
{
    return forms().Unload(*this, vbFormCode);
}

int Form::Width() const
{
    return twips(width()) + kFrameWidthTwips;
}

int Form::Height() const
{
    return twips(height()) + kFrameHeightTwips;
}

void Form::setWidth(int value)
{
    resize(std::max(0, tw(value - kFrameWidthTwips)), height());
}

void Form::setHeight(int value)
{
    resize(width(), std::max(0, tw(value - kFrameHeightTwips)));
}

int Form::Left() const
{
    return twips(x());
}

int Form::Top() const
{
    return twips(y());
}

void Form::Move(int left, int top)
{
    placed_ = true;
    move(tw(left), tw(top));
}

void Form::Move(int left, int top, int width, int height)
{
    Move(left, top);
    setWidth(width);
    setHeight(height);
}

int Form::ScaleWidth() const
{
    return twips(width());
}

int Form::ScaleHeight() const
{
    return twips(height());
}

int Form::WindowState() const
{
    if (windowState() & Qt::WindowMinimized)
        return vbMinimized;
    if (windowState() & Qt::WindowMaximized)
        return vbMaximized;
    return vbNormal;
}

void Form::setWindowState(int state)
{
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == vbMinimized)
        s |= Qt::WindowMinimized;
    else if (state == vbMaximized)
        s |= Qt::WindowMaximized;
    QWidget::setWindowState(s);
}

QWidget* Form::ActiveControl() const
{
    // While the focus moves, the control getting it (what a lost-focus handler asks for).
    QWidget* w = platform::ActiveControl();
    return w && w->window() == this ? w : focusWidget();
}

bool Form::event(QEvent* e)
{
    return platform::fromToolkit<bool>(true, [&]() -> bool {
        if (e->type() == QEvent::WindowActivate && loaded_ && !unloading_)
            forms().activated(*this);
        return QWidget::event(e);
    });
}

void Form::showEvent(QShowEvent* e)
{
    platform::fromToolkit([&] {
        // The window itself takes the focus only when none of its controls can.
        bool controlTakesFocus = false;
        for (QWidget* child : findChildren<QWidget*>())
            if (child->focusPolicy() != Qt::NoFocus && child->isEnabled() && !child->isHidden()) {
                controlTakesFocus = true;
                break;
            }
        setFocusPolicy(controlTakesFocus ? Qt::NoFocus : Qt::StrongFocus);
        QWidget::showEvent(e);
    });
}

void Form::hideEvent(QHideEvent* e)
{
    platform::fromToolkit([&] {
        QWidget::hideEvent(e);
        if (!e->spontaneous())
            emit modalEnded();
    });
}

void Form::resizeEvent(QResizeEvent* e)
{
    platform::fromToolkit([&] {
        QWidget::resizeEvent(e);
        if (loaded_ && !unloading_)
            guarded([this] { Form_Resize(); });
    });
}

void Form::changeEvent(QEvent* e)
{
    platform::fromToolkit([&] {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange && loaded_ && !unloading_)
            guarded([this] { Form_Resize(); });
    });
}

void Form::closeEvent(QCloseEvent* e)
{
    platform::fromToolkit([&] {
        // The window's close box: the registry unloads it with the cause "closed by the user".
        if (unloading_) {
            e->accept();
            return;
        }
        if (forms().Unload(*this, vbFormControlMenu))
            e->accept();
        else
            e->ignore();
    });
}

namespace {

// The button Enter presses: the focused one, else the window's default button when it can be pressed.
QPushButton* buttonForEnter(const Form& window)
{
    if (auto* focused = qobject_cast<QPushButton*>(window.focusWidget()))
        return focused;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isDefault() && button->window() == &window && button->isVisibleTo(&window) && button->isEnabled())
            return button;
    return nullptr;
}

}  // namespace

void Form::keyPressEvent(QKeyEvent* e)
{
    platform::fromToolkit([&] {
        if (isPlainEnter(*e)) {
            if (QPushButton* button = buttonForEnter(*this)) {
                if (button->isEnabled())
                    button->click();
                e->accept();
                return;
            }
        }
        QWidget::keyPressEvent(e);
    });
}

bool Form::focusNextPrevChild(bool next)
{
    return platform::fromToolkit<bool>(true, [&]() -> bool {
        QWidget* to = nextTabStop(*this, next);
        if (!to)
            return false;
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    });
}

void Form::focusInEvent(QFocusEvent* e)
{
    platform::fromToolkit([&] {
        QWidget::focusInEvent(e);
        if (loaded_ && isOldFocusChange(e, this))
            guarded([this] { Form_GotFocus(); });
    });
}

void Form::focusOutEvent(QFocusEvent* e)
{
    platform::fromToolkit([&] {
        QWidget::focusOutEvent(e);
        if (loaded_ && isOldFocusChange(e, this))
            guarded([this] { Form_LostFocus(); });
    });
}

}  // namespace platform

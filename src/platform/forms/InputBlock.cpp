#include "platform/forms/InputBlock.h"

#include "platform/forms/guarded.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

InputBlock::InputBlock()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

InputBlock::~InputBlock()
{
    cleanUp([this] {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    });
}

bool InputBlock::eventFilter(QObject*, QEvent* e)
{
    return platform::fromToolkit<bool>(false, [&]() -> bool {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            return true;
        case QEvent::Close:
            if (e->spontaneous()) {
                e->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    });
}

// Keeps the keys of one window until it is released and the window is active, then types them again one by one,
// each where the desktop sends a key at that moment, and goes. Keys typed meanwhile wait behind them.
class TypeAhead::Keeper : public QObject {
public:
    explicit Keeper(QWidget& window) : window_(&window)
    {
        setParent(qApp);
        qApp->installEventFilter(this);
    }

    void release()
    {
        released_ = true;
        if (held_.empty() || !window_) {
            done();
            return;
        }
        // The window manager hands the activation over in its own time, and a menu the keys opened before then
        // would close as it does; after a moment the keys act wherever the desktop sends them.
        QTimer::singleShot(window_->isActiveWindow() ? 0 : 1000, this, [this] { begin(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            const QEvent::Type type = e->type();
            if (released_ && type == QEvent::WindowActivate && watched == window_) {
                QTimer::singleShot(0, this, [this] { begin(); });
                return false;
            }
            if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) ||
                !e->spontaneous() || !window_ || !forWindow(watched))
                return false;
            // A key is first offered as a shortcut, which it does not run while it waits.
            e->accept();
            if (type != QEvent::ShortcutOverride) {
                const auto* k = static_cast<QKeyEvent*>(e);
                held_.push_back(std::make_unique<QKeyEvent>(type, k->key(), k->modifiers(), k->text(),
                                                            k->isAutoRepeat(), k->count()));
            }
            return true;
        });
    }

private:
    bool forWindow(QObject* watched) const
    {
        if (watched->isWindowType())
            return watched == window_->windowHandle();
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_;
    }

    // Once: the activation and the moment's wait may both come.
    void begin()
    {
        if (!std::exchange(typing_, true))
            typeNext();
    }

    void typeNext()
    {
        if (!window_ || !window_->isVisible() || next_ >= held_.size()) {
            done();
            return;
        }
        const QKeyEvent& k = *held_[next_++];
        QWidget* to = QApplication::activePopupWidget();
        if (!to)
            to = QApplication::focusWidget();
        if (!to)
            to = window_;
        // Sent by the program, a key press is offered as a shortcut first, as the window system's is.
        QKeyEvent again(k.type(), k.key(), k.modifiers(), k.text(), k.isAutoRepeat(), k.count());
        const QPointer<Keeper> self = this;
        QApplication::sendEvent(to, &again);
        if (self)
            QTimer::singleShot(0, this, [this] { typeNext(); });
    }

    void done()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

public:
    // Goes at once, the keys it holds with it (no memory left to type them again).
    void drop() noexcept
    {
        qApp->removeEventFilter(this);
        delete this;
    }

private:
    QPointer<QWidget> window_;
    std::vector<std::unique_ptr<QKeyEvent>> held_;
    std::size_t next_ = 0;
    bool released_ = false;
    bool typing_ = false;
};

TypeAhead::TypeAhead(QWidget& window) noexcept : keeper_(nullptr)
{
    // Where no keeper can be made (no memory left for one), the keys typed meanwhile act as they come.
    try {
        keeper_ = new Keeper(window);
    } catch (...) {
        cleanupFailed();
    }
}

TypeAhead::~TypeAhead()
{
    if (!keeper_)
        return;
    // The window's keys are never kept for good: where the release fails, they are let go.
    try {
        keeper_->release();
    } catch (...) {
        cleanupFailed();
        keeper_->drop();
    }
}

}  // namespace platform

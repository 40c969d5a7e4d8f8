#pragma once

#include <QObject>

class QWidget;

namespace platform {

// While one lives, the program's windows take no input: no click, key, shortcut or wheel, and no close box.
// Events the program posts itself (repaints, deferred deletes) still run. Hold it only around work that
// waits for nobody: a message box shown meanwhile could not be answered.
class InputBlock : public QObject {
public:
    InputBlock();
    ~InputBlock() override;
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// While one lives, the keys the window system delivers to `window` (the clerk typing ahead while the window is
// busy with work that lets the event loop run) do not act; once it goes they act in the order typed, where the
// desktop sends a key then (the open menu, else the control with the focus), as soon as the window is the active
// one. Keys for other windows, such as a message shown meanwhile, act at once.
class TypeAhead {
public:
    explicit TypeAhead(QWidget& window) noexcept;
    ~TypeAhead();
    TypeAhead(const TypeAhead&) = delete;
    TypeAhead& operator=(const TypeAhead&) = delete;

private:
    class Keeper;
    Keeper* keeper_;
};

}  // namespace platform

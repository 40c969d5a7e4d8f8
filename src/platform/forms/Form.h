#pragma once

#include "platform/forms/guarded.h"
#include "platform/seam/vbconstants.h"

#include <QPointer>
#include <QWidget>

namespace platform {

// The base of every window, raising the old platform's form events:
// - Form_Initialize, then Form_Load, when the registry loads the window (never from the constructor);
// - Form_Activate when the window becomes the active window coming from another window of the program
//   (a message box, input box or file dialog closing gives the focus back without a new Activate), and
//   Form_Deactivate on the window left for another one of the program;
// - Form_GotFocus / Form_LostFocus of the window itself, only when none of its controls takes the focus;
// - Form_Resize on a change of size or window state (minimised included);
// - Form_QueryUnload(Cancel, UnloadMode), then Form_Unload(Cancel); either may cancel.
// Sizes are in twips. Width() and Height() are the outer size as the old platform had it: the client
// area plus a fixed frame allowance of 120 twips across and 690 down.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_GotFocus() {}
    virtual void Form_LostFocus() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int& Cancel, int UnloadMode) { (void)Cancel, (void)UnloadMode; }
    virtual void Form_Unload(int& Cancel) { (void)Cancel; }

    // Shows the window: the first time centred on the main window, unless the program placed it (Move), and
    // owned by it, so that it stays above the main window (a window that stays on top of every window is
    // owned by none). Modeless at once (it is the active window when Show returns, its Activate has run),
    // modal through the seam (returns once it is hidden or unloaded).
    void Show(int modal = vbModeless);
    void Hide() { hide(); }
    bool Visible() const { return isVisible(); }
    // What Show does before the window appears: the owner and the first place.
    void placeOverMainWindow();
    // Unload Me: false when Form_QueryUnload or Form_Unload cancelled it.
    bool Unload();
    bool isLoaded() const { return loaded_; }
    bool isUnloading() const { return unloading_; }

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    int Width() const;
    int Height() const;
    void setWidth(int twips);
    void setHeight(int twips);
    int Left() const;
    int Top() const;
    void Move(int left, int top);
    void Move(int left, int top, int width, int height);
    int ScaleWidth() const;  // client area, twips
    int ScaleHeight() const;
    int WindowState() const;  // vbNormal, vbMinimized, vbMaximized
    void setWindowState(int state);
    // The control that has the focus in this window (also while the window is not active).
    QWidget* ActiveControl() const;

    static constexpr int kFrameWidthTwips = 120;
    static constexpr int kFrameHeightTwips = 690;

signals:
    // The window was hidden or unloaded: what a modal show waits for.
    void modalEnded();
    void unloaded();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Enter (Return or the keypad's) that no control of the window took: presses the button that has the
    // focus, else the window's default button (the one set with setDefault), as desktop windows do.
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Tab and Shift+Tab: the window's focus chain (nextTabStop).
    bool focusNextPrevChild(bool next) override;

private:
    friend class FormRegistry;
    bool loaded_ = false;
    bool unloading_ = false;
    bool placed_ = false;  // the window has its place: the program's Move, or the first centring
};

// Made as a dialog (a modal window, a message box, a file dialog) is shown: when it is gone, the window that was
// active as it was shown is the active one again, Activate included. A window the dialog's command showed modeless
// (a report's preview, a form) and that is still shown is in front instead: the activation stays with it.
class ActivationReturn {
public:
    ActivationReturn();
    // Where no window is active (the one that opened the dialog has gone), the activation goes back to `owner`,
    // the window the dialog belongs to.
    explicit ActivationReturn(QWidget* owner);
    ~ActivationReturn();
    // A window newly shown modeless, in front of every other.
    static void shownInFront(QWidget& window);
    // The window that is active for the program: the one a dialog just closed is giving the activation back to
    // until the event loop runs again (the window system hands it over later, often by way of the main window),
    // else the active window. Null when none is.
    static QWidget* activeWindow();
    ActivationReturn(const ActivationReturn&) = delete;
    ActivationReturn& operator=(const ActivationReturn&) = delete;

private:
    void giveBack();
    QPointer<QWidget> opener_;
    unsigned shownBefore_ = 0;  // how many windows had been shown in front as this was made
};

// The font the windows were designed in, a narrow 8-point one: their controls' places in twips assume it.
// A window (or a panel) set to it passes it on to the controls made in it.
void useDesignFont(QWidget* windowOrPanel);

// Brings a window to the front (where the windowing system can; the offscreen one cannot).
void raiseWindow(QWidget& window);

}  // namespace platform

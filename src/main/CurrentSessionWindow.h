#pragma once

// A window open beside the main window that names the current session and works on it: the session switch
// tells it, so that the session it names is always the one its next run writes. What the user typed into it
// and did not apply belongs to the session it was typed for and is dropped.
class CurrentSessionWindow {
public:
    // Another session became current: the window shows that session's name and its own names of it.
    virtual void Session_Change() = 0;

protected:
    ~CurrentSessionWindow() = default;
};

// A window that shows a session's data but has no use beside another session (it is shown modally, or its
// work belongs to the session it opened on): the session switch closes it.
class ClosedBySessionSwitch {
protected:
    ~ClosedBySessionSwitch() = default;
};

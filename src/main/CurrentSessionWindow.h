#pragma once

// A window open beside the main window that names the current session and works on it: the session switch
// tells it, so that the session it names is always the one its next run writes.
class CurrentSessionWindow {
public:
    // Another session became current: the window shows that session's name and its own names of it.
    virtual void Session_Change() = 0;

protected:
    ~CurrentSessionWindow() = default;
};

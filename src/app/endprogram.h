#pragma once

#include <functional>

// The end of the run. EndProgram does what the old End statement did: the run is over from here on, and
// the event loops return. It unloads nothing itself: the main window's unload closes the windows first.
// Procedures that show a window modally and may see the program end inside it test programEnded()
// afterwards and go no further.
void EndProgram(int exitCode = 0);
bool programEnded() noexcept;
// One action run as the program ends, whichever way (a window closed, a restore done, an error), while the
// windows and the main database are still there. Setting another replaces it; an empty one clears it.
void setAtProgramEnd(std::function<void()> action);
int programExitCode();
// A new run (tests, between cases).
void resetProgramEnded();
// The last thing the run does, whichever way it ended: what the bound boxes of the windows still loaded hold is
// written (the run ended inside a modal wait), every window goes (with the data controls and records it holds on
// the main database), the main database's journal is written back into it and the database is
// closed, so that no journal file stays beside kelva.mdb.
void CloseProgramFiles();
// The process ending through exit() while the program runs (Qt ends it so when the display goes: the X server
// stopped, a remote display dropped) closes the program's files as CloseProgramFiles does: what the bound boxes
// hold is written and the main database closed. No window can be shown then: a refused write is told on the
// standard error. A run that ended through CloseProgramFiles has nothing left to close. Called once, after the
// application object is made.
void closeProgramFilesAtExit();
// An unhandled run-time error, once shown, ends the program.
void endProgramOnUnhandledError();
// SIGTERM (a logout or shutdown), SIGHUP and SIGINT end the program as closing the main window does: its unload
// (the session's end) closes every window and ends the run. While something waits inside the event loop (a
// modal window, a message box, a procedure letting events through) no window may go from under it: the run
// ends as EndProgram ends it, and CloseProgramFiles closes the windows. Either way the main database is closed.
// The desktop session ending asks the program first (its session manager's request to save), before it sends a
// signal or takes the display away: what every window's bound boxes hold is written then (writeAtSessionEnd).
// Called once, after the application object is made.
void endProgramOnSignals();
void writeAtSessionEnd();

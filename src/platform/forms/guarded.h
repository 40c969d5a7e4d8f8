#pragma once

#include "platform/dao/Error.h"
#include "platform/files/filegate.h"

#include <QString>
#include <exception>
#include <functional>
#include <new>

namespace platform {

// Shows "Run-time error '<number>':" CR LF CR LF <description> titled with the program's title, then runs
// the handler set by setUnhandledErrorHandler (the program ends itself there, as the old one did). Where no
// message box can be shown, the error is written to the standard error before the handler runs. A refusal
// of a file the clerk named (filegate.h) is shown as its own text alone, and the program goes on.
void showRuntimeError(int number, const QString& description);
// What runs after an unhandled failure has been shown; nothing by default (tests).
void setUnhandledErrorHandler(std::function<void()> handler);

// The number and text a failure is told to the clerk by: dao::trapped's reading of it.
struct RuntimeError {
    int number;
    QString description;
};
RuntimeError runtimeErrorOf(const std::exception& e);

// Tells the failure being handled (called from a catch) as the run-time error guarded tells: what this meets in
// turn (no memory left for the box, the end of the program failing) goes no further than the standard error.
void tellUnhandledFailure() noexcept;
// tellUnhandledFailure for what the toolkit called: a failure met while another is being told (a paint or a
// model's data failing again under the message box) goes to the standard error alone, not into a box of its own.
void tellToolkitFailure() noexcept;

// Runs `deliver` (the application's delivery of an event) and returns what it returned: a failure that escaped
// every event procedure (a paint, a model's data) is shown as the run-time error guarded shows, instead of ending
// the program unexplained. Nothing is made before the trap, and nothing thrown leaves it.
template <class F>
bool tellUnhandled(F&& deliver) noexcept
{
    try {
        return deliver();
    } catch (...) {
        tellToolkitFailure();
    }
    return true;
}

// What the toolkit calls (an event handler or filter, a model's data, a delegate's paint) runs through this:
// nothing thrown goes back into the toolkit, whose own frames between its call and a trap further out would be
// left half done (a widget's children among them). A failure is told as tellUnhandled tells it, and the toolkit
// gets `otherwise`.
template <class R, class F>
R fromToolkit(R otherwise, F&& fn) noexcept
{
    try {
        return fn();
    } catch (...) {
        tellToolkitFailure();
    }
    return otherwise;
}
template <class F>
void fromToolkit(F&& fn) noexcept
{
    try {
        fn();
    } catch (...) {
        tellToolkitFailure();
    }
}

// Every event procedure runs through this: a failure that the procedure did not trap is shown as the
// old platform's run-time error and goes no further (never into Qt's signal dispatch). The procedure is a
// command of its own, unless it runs within one (filegate::Command).
template <class F>
void guarded(F&& fn) noexcept
{
    const filegate::Command command;
    try {
        fn();
    } catch (...) {
        tellUnhandledFailure();
    }
}

// The old "skip a failing step and go on": runs fn; a failure of the data layer (dao::Error) or a memory
// shortage is swallowed and the result is false. A fault of the program still reaches guarded's run-time error
// text.
template <class F>
bool resumeNext(F&& fn)
{
    try {
        fn();
        return true;
    } catch (const dao::Error&) {  // narrow: the data layer's failure is a step to skip
        return false;
    } catch (const std::bad_alloc&) {  // narrow: so is a memory shortage, a run-time error of its own
        return false;
    }
}

// Runs a clean-up (a destructor's work, a scope's way out, what closes after a failure): it may run while
// another failure is handled, and a second one leaving it would end the program. Its own failure goes no
// further: read by the one mapping (dao::trapped) and written to the standard error.
void cleanupFailed() noexcept;
template <class F>
void cleanUp(F&& fn) noexcept
{
    try {
        fn();
    } catch (...) {
        cleanupFailed();
    }
}

// A long run names its step, and gets its cursor and folder back, through LongRun (LongRun.h).

}  // namespace platform

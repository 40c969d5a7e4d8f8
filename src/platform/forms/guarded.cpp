#include "platform/forms/guarded.h"

#include "platform/files/filegate.h"
#include "platform/seam/Seam.h"

#include <new>

namespace platform {

namespace {
std::function<void()>& unhandledHandler()
{
    static std::function<void()> handler;
    return handler;
}
}  // namespace

void setUnhandledErrorHandler(std::function<void()> handler)
{
    unhandledHandler() = std::move(handler);
}

RuntimeError runtimeErrorOf(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const dao::Error*>(&e))
        return {error->number, error->description};
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return {7, QStringLiteral("Out of memory")};
    return {5, QString::fromUtf8(e.what())};
}

bool tellUnhandled(const std::function<bool()>& deliver) noexcept
{
    try {
        return deliver();
    } catch (const std::exception& e) {
        const RuntimeError r = runtimeErrorOf(e);
        showRuntimeError(r.number, r.description);
    } catch (...) {
        showRuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
    }
    return true;
}

void showRuntimeError(int number, const QString& description)
{
    // A file the clerk named refused as one of the program's own: said in the clerk's words, and the program
    // goes on.
    if (number == filegate::kRefused) {
        try {
            seam().MsgBox(description, vbOKOnly);
        } catch (...) {
        }
        return;
    }
    try {
        seam().MsgBox(
            QStringLiteral("Run-time error '") + QString::number(number) + QStringLiteral("':\r\n\r\n") + description,
            vbOKOnly, QString::fromLatin1(kProgramTitle));
    } catch (...) {
        // A seam that refuses the message (a test's unexpected dialog) has already reported it.
    }
    if (unhandledHandler())
        unhandledHandler()();
}

}  // namespace platform

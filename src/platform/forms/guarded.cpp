#include "platform/forms/guarded.h"

#include "platform/files/filegate.h"
#include "platform/seam/Seam.h"

#include <cstdio>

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
    const dao::Error told = dao::trapped(e);
    return {told.number, told.description};
}

namespace {

// The error said where no window can say it. Written without memory of its own (none may be left): the text in
// UTF-8 from a buffer on the stack, a long one cut short.
void writeToStandardError(int number, const QString& description) noexcept
{
    char text[1024];
    std::size_t n = 0;
    for (const QChar c : description) {
        const char16_t u = c.unicode();
        const std::size_t size = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (n + size >= sizeof text)
            break;
        if (size == 1) {
            text[n++] = char(u);
        } else if (size == 2) {
            text[n++] = char(0xc0 | (u >> 6));
            text[n++] = char(0x80 | (u & 0x3f));
        } else if (c.isSurrogate()) {
            text[n++] = '?';
        } else {
            text[n++] = char(0xe0 | (u >> 12));
            text[n++] = char(0x80 | ((u >> 6) & 0x3f));
            text[n++] = char(0x80 | (u & 0x3f));
        }
    }
    text[n] = '\0';
    std::fprintf(stderr, "Run-time error '%d':\n%s\n", number, text);
    std::fflush(stderr);
}

}  // namespace

void cleanupFailed() noexcept
{
    const dao::Error e = dao::trapped();
    writeToStandardError(e.number, e.description);
}

void tellUnhandledFailure() noexcept
{
    const dao::Error e = dao::trapped();
    try {
        showRuntimeError(e.number, e.description);
    } catch (...) {
        cleanupFailed();
    }
}

void tellToolkitFailure() noexcept
{
    static bool telling = false;
    if (telling) {
        cleanupFailed();
        return;
    }
    telling = true;
    tellUnhandledFailure();
    telling = false;
}

void showRuntimeError(int number, const QString& description)
{
    // A file the clerk named refused as one of the program's own: said in the clerk's words, and the program
    // goes on.
    if (number == filegate::kRefused) {
        try {
            seam().MsgBox(description, vbOKOnly);
        } catch (...) {
            writeToStandardError(number, description);
        }
        return;
    }
    try {
        seam().MsgBox(
            QStringLiteral("Run-time error '") + QString::number(number) + QStringLiteral("':\r\n\r\n") + description,
            vbOKOnly, QString::fromLatin1(kProgramTitle));
    } catch (...) {
        // No box could say it (no memory left for one, a test's unexpected dialog): the error is not lost
        // with the program.
        writeToStandardError(number, description);
    }
    if (unhandledHandler())
        unhandledHandler()();
}

}  // namespace platform

/*
 * Chooses the seam the program runs on and wraps each of its dialogs in the steps every seam
 * shares. seam() gives the seam installed by setSeam, or else a QtSeam built on first use. The
 * public Seam calls hold an ActivationReturn or a filegate::OtherCommands around the protected
 * virtual that shows the dialog or runs the events. Once setNoWindowsLeft(true) has been called,
 * MsgBox prints to the standard error and answers with its default button, which messageBoxAnswers
 * and defaultAnswer derive from the button flags. A save dialog's name gets its filter's type
 * through filterType and withFilterType.
 */
#include "platform/seam/QtSeam.h"

#include "platform/files/filegate.h"
#include "platform/files/ownfiles.h"
#include "platform/forms/Form.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace platform {

namespace {
// Not owned; while it is null, seam() falls back to the Qt seam.
Seam* installed = nullptr;
bool windowsGone = false;

}  // namespace

void setNoWindowsLeft(bool none)
{
    windowsGone = none;
}

bool noWindowsLeft()
{
    return windowsGone;
}

std::vector<int> messageBoxAnswers(int buttons)
{
    // The low three bits pick the buttons; the icons (16 to 64) and the default-button flags (256,
    // 512) lie above them. vbOKOnly and the unused values 6 and 7 give OK alone.
    switch (buttons & 7) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

int defaultAnswer(int buttons)
{
    const std::vector<int> answers = messageBoxAnswers(buttons);
    // Bits 8 and 9 give the default button's position, clamped to the last button. For example,
    // vbYesNo + vbDefaultButton3 is 4 + 512, which is position 2, clamped to 1, so the answer is
    // vbNo.
    return answers[std::min<size_t>((buttons >> 8) & 3, answers.size() - 1)];
}

Seam& seam()
{
    if (installed)
        return *installed;
    // Built the first time seam() finds no seam installed.
    static QtSeam qtSeam;
    return qtSeam;
}

int Seam::MsgBox(const QString& prompt, int buttons, const QString& title)
{
    if (windowsGone) {
        QString text = filegate::beforeMessage(prompt);
        // CRLF and a lone CR both become LF, so the standard error shows each line once.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        return defaultAnswer(buttons);
    }
    // Declared before the box is shown, so it lives until ShowMsgBox returns.
    const ActivationReturn back;
    return ShowMsgBox(filegate::beforeMessage(prompt), buttons, title);
}

QString Seam::InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    const ActivationReturn back;
    return ShowInputBox(prompt, title, defaultText);
}

bool Seam::PrinterDialog()
{
    const ActivationReturn back;
    return ShowPrinterDialog();
}

void Seam::PreviewReport(const QString& caption, std::shared_ptr<const report::Document> document, bool modal)
{
    // A modeless preview stays active when this returns: it gives the activation back as it closes.
    std::optional<ActivationReturn> back;
    // Only a modal preview is waited for here, so only a modal one returns the activation on this
    // side.
    if (modal)
        back.emplace();
    ShowPreview(caption, std::move(document), modal);
}

void Seam::DoEvents()
{
    const filegate::OtherCommands others;
    RunEvents();
}

QString filterType(const QString& filter, int filterIndex)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The filter alternates description and pattern, so filter n's pattern is part 2n-1. Index 2
    // of "Excel (*.xls)|*.xls|All files (*.*)|*.*" is part 3, which is "*.*".
    const qsizetype at = 2 * qsizetype(filterIndex) - 1;
    if (filterIndex < 1 || at >= parts.size())
        return {};
    const QString first = parts[at].section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    const QString type = first.mid(1);
    // ".*" from "*.*" holds a "*", so it gives no type; "*." leaves ".", which the size test below
    // drops.
    for (const QChar c : {QLatin1Char('*'), QLatin1Char('?'), QLatin1Char('['), QLatin1Char('/')})
        if (type.contains(c))
            return {};
    return type.size() > 1 ? type : QString();
}

QString withFilterType(const QString& name, const QString& filter, int filterIndex)
{
    const QFileInfo file(name);
    const QString type = filterType(filter, filterIndex);
    // The name stands when the filter has no type, when the name ends in a folder separator, when
    // its last part already has a ".", or when it names an existing folder. Otherwise "report"
    // with "*.xls" becomes "report.xls".
    if (type.isEmpty() || file.fileName().isEmpty() || file.fileName().contains(QLatin1Char('.')) || file.isDir())
        return name;
    return name + type;
}

bool Seam::FileDialog(FileDialogKind kind, FileDialogState& state)
{
    const ActivationReturn back;
    if (!ShowFileDialog(kind, state))
        return false;
    state.FileName = ownfiles::reached(state.FileName);
    if (kind == FileDialogKind::Save) {
        const QString typed = withFilterType(state.FileName, state.Filter, state.FilterIndex);
        if (typed != state.FileName) {
            state.FileName = typed;
            state.FileTitle = QFileInfo(typed).fileName();
        }
    }
    return true;
}

QStringList Seam::PrinterNames()
{
    return systemPrinterNames();
}

const QString kHelpNotOpened = QStringLiteral("Could not open a browser for viewing the help topic.");

void openHelpPage(Seam& s, const QString& helpFile, int context)
{
    const QDir folder = QFileInfo(helpFile).absoluteDir();
    const QString page = helpPagePath(folder.path(), helpFile, context);
    if (!QFileInfo::exists(page)) {
        // The page asked for, as it lies in the program folder.
        s.MsgBox(QStringLiteral("No help page is installed for this topic (%1).").arg(folder.relativeFilePath(page)),
                 vbOKOnly + vbInformation);
        return;
    }
    // By the seam's contract, a result of 32 or less means nothing opened the page.
    if (s.ShellExecute(QStringLiteral("Open"), page) <= 32)
        s.MsgBox(kHelpNotOpened, vbOKOnly);
}

Seam* setSeam(Seam* s)
{
    // The previous seam is returned so that a test can put it back.
    Seam* previous = installed;
    installed = s;
    return previous;
}

}  // namespace platform

/*
 * Replaces the platform seam with one that never waits for a person. A message box whose low three
 * button bits select vbYesNo answers vbYes, and every other one answers vbOK. Input boxes return
 * an empty string, and file and printer dialogs report a cancel. Modal forms, previews, help,
 * event pumping and the mouse pointer do nothing, and FTP connections come back null. printer()
 * forwards to previous, which must be set before it is called.
 */
#pragma once

#include "platform/seam/Seam.h"

// Lets nothing wait: a question is answered Yes, every other message box OK; dialogs are cancelled.
class QuietSeam : public platform::Seam {
public:
    int ShowMsgBox(const QString&, int buttons, const QString&) override
    {
        return (buttons & 7) == vbYesNo ? vbYes : vbOK;
    }
    QString ShowInputBox(const QString&, const QString&, const QString&) override { return {}; }
    bool ShowFileDialog(platform::FileDialogKind, platform::FileDialogState&) override { return false; }
    bool ShowPrinterDialog() override { return false; }
    void ShowModal(platform::Form&) override {}
    platform::Printer& printer() override { return previous->printer(); }
    void ShowPreview(const QString&, std::shared_ptr<const platform::report::Document>, bool) override {}
    int ShellExecute(const QString&, const QString&) override { return 2; }
    void HtmlHelp(const QString&, int) override {}
    void RunEvents() override {}
    QDateTime Now() override { return QDateTime::currentDateTime(); }
    std::unique_ptr<platform::FtpConnection> FtpConnect(const QString&, const QString&, const QString&, int,
                                                        bool) override
    {
        return nullptr;
    }
    void SetMousePointer(int) override {}
    platform::Seam* previous = nullptr;
};

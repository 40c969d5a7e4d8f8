#pragma once

#include "platform/seam/Printer.h"
#include "platform/seam/Seam.h"

class QFileDialog;
class QMessageBox;

namespace platform {

// The seam of the program: Qt's dialogs, QPrinter, the desktop's applications, libcurl for FTP.
class QtSeam : public Seam {
public:
    // Every file and printer dialog lists by name only from here on (listDialogsByNameOnly), and the desktop's keys hold in
    // every dialog (followKeyRules).
    QtSeam();
    int ShowMsgBox(const QString& prompt, int buttons, const QString& title) override;
    void ShowModal(Form& form) override;
    Printer& printer() override { return printer_; }
    int ShellExecute(const QString& operation, const QString& file) override;
    void HtmlHelp(const QString& helpFile, int context) override;
    QDateTime Now() override { return QDateTime::currentDateTime(); }
    std::unique_ptr<FtpConnection> FtpConnect(const QString& host, const QString& user, const QString& password,
                                              int port, bool useProxy) override;
    void SetMousePointer(int pointer) override;

protected:
    bool ShowFileDialog(FileDialogKind kind, FileDialogState& state) override;
    QString ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    bool ShowPrinterDialog() override;
    void ShowPreview(const QString& caption, std::shared_ptr<const report::Document> document, bool modal) override;
    void RunEvents() override;

private:
    Printer printer_;
    bool waitCursor_ = false;
};

// A report's preview window as the program shows it (QtSeam::ShowPreview), opened from the dialog parent: its pages,
// its tools and its Print, which prints through the seam in use. Modal: returns when it is closed; modeless: returns
// at once, replaces an open preview of the same caption, and gives the activation back as it closes.
void showReportPreview(const QString& caption, std::shared_ptr<const report::Document> document, bool modal);

// The old dialog's filter "Text (*.txt)|*.txt|All (*.*)|*.*" as Qt's name filters.
QStringList qtNameFilters(const QString& filter);

// What the program's dialogs need to show their texts whole: the width a title needs in its title bar, a
// message box at least that wide, and a file dialog whose size, type and date columns are as wide as their texts.
int titleBarWidth(const QString& title);
void fitTitle(QMessageBox& box);
void showColumnsWhole(QFileDialog& dialog);

// Makes every file and printer dialog the program shows, Qt's own included, list folders by name only, opening
// none of the files it lists (installed once, when the seam is made).
void listDialogsByNameOnly();

// The window that owns a dialog of the seam: the active window (ActivationReturn::activeWindow), else the modal one,
// else the shown main window.
QWidget* dialogParent();

// True while the program's one event loop runs with nothing waiting inside it: no modal window, dialog or menu
// open, no procedure letting events through (DoEvents). Only then may something arriving from outside close
// windows: otherwise a procedure of one of them is still running below.
bool eventLoopAtRest();

// Help pages: help/<help file without extension>/<context>.html in the program folder.
QString helpPagePath(const QString& programFolder, const QString& helpFile, int context);

}  // namespace platform

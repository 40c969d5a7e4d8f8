#pragma once

#include "platform/seam/vbconstants.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform {

class Form;
class Printer;
namespace report {
class Document;
}

// What a file open or save dialog is given and gives back (the CommonDialog's properties).
struct FileDialogState {
    QString Filter;       // "Excel (*.xls)|*.xls|All files (*.*)|*.*"
    int FilterIndex = 1;  // 1-based, as the old dialog counted
    QString FileName;     // in: proposed name; out: the chosen full path
    QString FileTitle;    // out: the chosen name without its folder
    QString InitDir;
    QString DialogTitle;
    int Flags = 0;
    bool CancelError = false;
};

enum class FileDialogKind { Open, Save };

// An open FTP connection to one server (passive mode, the default port).
class FtpConnection {
public:
    virtual ~FtpConnection() = default;
    virtual bool SetCurrentDirectory(const QString& remoteFolder) = 0;
    // remoteFile is a name in the current folder or a path beginning with "/".
    virtual bool GetFile(const QString& remoteFile, const QString& localPath, bool binary) = 0;
};

// Everything that waits for a person or the outside world. The program runs on QtSeam; tests install a
// scripted one that answers from queues and records every call. Every dialog of the seam (message box, input box,
// file and printer dialogs, a modal preview) gives the activation back to the window that was active as it was
// shown (ActivationReturn): the calls below do that for whichever seam shows them.
class Seam {
public:
    virtual ~Seam() = default;

    // A message box; an empty title shows the program's title. Returns vbOK, vbYes, vbNo, vbCancel ...
    // Whichever seam shows it, a failure's message comes only after the files its command was writing are
    // given up, and names the chosen file, never a staged one (filegate::beforeMessage).
    int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());
    // An input box; Cancel returns the empty text, as the old one did.
    QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());
    // A file dialog; false when the person cancelled it (CommonDialog turns that into error 32755). The name it
    // gives back is whole, "." and ".." in it taken as the system takes them (ownfiles::reached), so that whatever
    // reads it as text after (Qt's absolute and clean names) reads the file the system reaches by it. As a
    // desktop's save dialog does, a save dialog gives a name without a type the type of the chosen filter
    // (withFilterType), so that a proposed name saves as it stands.
    bool FileDialog(FileDialogKind kind, FileDialogState& state);
    // The printer dialog; false when cancelled, or where the system has no printer (the clerk is told so).
    bool PrinterDialog();
    // Shows a loaded window modally and returns once it is hidden or unloaded.
    virtual void ShowModal(Form& form) = 0;
    // The program's text printer.
    virtual Printer& printer() = 0;
    // The system's printers by name; empty when none is set up.
    virtual QStringList PrinterNames();
    // A report document in its preview window, titled caption, from which the person prints it. Modal: returns
    // when the preview is closed; modeless: returns at once, and replaces an open preview of the same caption.
    // Either way the window that opened it is active again once it is closed.
    void PreviewReport(const QString& caption, std::shared_ptr<const report::Document> document, bool modal);
    // Opens or prints a file with the desktop's application; above 32 on success, 2 when not found.
    virtual int ShellExecute(const QString& operation, const QString& file) = 0;
    // Help file and context number (see openHelpPage).
    virtual void HtmlHelp(const QString& helpFile, int context) = 0;
    // Lets the event loop run once. What runs meanwhile is no part of the command that lets it run
    // (filegate::OtherCommands): another window's failure gives up only its own files.
    void DoEvents();
    // The clock.
    virtual QDateTime Now() = 0;
    // Connects to an FTP server; null when the server cannot be reached or refuses the login. port 0 is
    // FTP's own; useProxy takes the proxy the environment configures, otherwise the connection is direct.
    virtual std::unique_ptr<FtpConnection> FtpConnect(const QString& host, const QString& user, const QString& password,
                                                      int port = 0, bool useProxy = false) = 0;
    // The mouse pointer of the whole program (vbDefault, vbHourglass ...).
    virtual void SetMousePointer(int pointer) = 0;

protected:
    // Shows the message box MsgBox has made ready.
    virtual int ShowMsgBox(const QString& prompt, int buttons, const QString& title) = 0;
    // The file dialog itself (FileDialog): the name as the person gave it.
    virtual bool ShowFileDialog(FileDialogKind kind, FileDialogState& state) = 0;
    // The input box, the printer dialog and the preview themselves.
    virtual QString ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    virtual bool ShowPrinterDialog() = 0;
    virtual void ShowPreview(const QString& caption, std::shared_ptr<const report::Document> document, bool modal) = 0;
    // The event loop run once (DoEvents).
    virtual void RunEvents() = 0;
};

// The type of a file dialog's filter number filterIndex (1-based), from its first pattern: ".xls" for
// "Excel 4.0 (*.xls)|*.xls", none for "*.*" or a pattern of no single type.
QString filterType(const QString& filter, int filterIndex);
// A saved file's name: one whose last part has no "." gets the filter's type; a name with a type keeps it, and a
// folder stays a folder.
QString withFilterType(const QString& name, const QString& filter, int filterIndex);

// Help as the program shows it: the page help/<help file without extension>/<context>.html in the help
// file's folder, opened through the seam's shell. A missing page, and one that no application opens, each say so.
void openHelpPage(Seam& seam, const QString& helpFile, int context);
extern const QString kHelpNotOpened;

// The process ends without its windows (exit() while the program runs: the display has gone): from then on no
// message box is shown, whichever seam runs. Its text goes to the standard error, and it answers with its default
// button.
void setNoWindowsLeft(bool none);
bool noWindowsLeft();

// The answers of a message box's buttons (the buttons part of MsgBox's `buttons`), in their order, and the one of
// its default button.
std::vector<int> messageBoxAnswers(int buttons);
int defaultAnswer(int buttons);

// The seam the program runs on. Until one is installed, the Qt implementation.
Seam& seam();
// Installs a seam (not owned); nullptr goes back to the Qt one. Returns the previous one.
Seam* setSeam(Seam* seam);

}  // namespace platform

using platform::seam;

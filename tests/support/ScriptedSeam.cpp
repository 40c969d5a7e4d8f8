/*
 * Implements the test seam. Each dialog, shell, help, report or FTP request is first appended to
 * calls_, then answered from the front of a queue for its kind that the test filled beforehand. An
 * empty queue leads to unexpected(), which records a gtest failure and throws ScriptFailure to end
 * the running procedure, unless a declining or closing mode was switched on. Answered dialogs
 * deactivate and then reactivate the active form, as a real dialog does. FTP is served from an
 * in-memory map of remote paths to contents, through ScriptedFtp, and verifyNothingLeft reports
 * and clears any answers a test left unused.
 */
#include "support/ScriptedSeam.h"

#include "platform/forms/FormRegistry.h"
#include "platform/ftp/ftp.h"
#include "platform/report/ReportDocument.h"
#include "platform/seam/QtSeam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

// Reads seam_.ftp_ at every call, so files added after connecting are seen. It holds a reference,
// so the seam must outlive every connection it hands out.
class ScriptedSeam::ScriptedFtp : public platform::FtpConnection {
public:
    ScriptedFtp(ScriptedSeam& seam) : seam_(seam) {}
    bool SetCurrentDirectory(const QString& folder) override
    {
        // A relative folder is appended to the current one. The trailing slash makes "/html" match
        // "/html/a.dat" but not "/htmlx/a.dat".
        QString path = folder.startsWith(QLatin1Char('/')) ? folder : cwd_ + folder;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        if (!seam_.ftp_)
            return false;
        // A folder counts as existing only when some file lies under it, so an empty folder cannot
        // be entered. On failure cwd_ stays as it was.
        for (const auto& [remote, content] : seam_.ftp_->files)
            if (remote.startsWith(path)) {
                cwd_ = path;
                return true;
            }
        return false;
    }
    bool GetFile(const QString& remoteFile, const QString& localPath, bool binary) override
    {
        const QString path = remoteFile.startsWith(QLatin1Char('/')) ? remoteFile : cwd_ + remoteFile;
        // The call is recorded before the server is checked, so failed downloads still appear.
        // Flags holds 1 for binary and detail holds the local path. The content is written byte
        // for byte in either mode.
        seam_.calls_.push_back({QStringLiteral("FtpGet"), path, QString(), binary ? 1 : 0, localPath});
        if (!seam_.ftp_)
            return false;
        auto it = seam_.ftp_->files.find(path);
        if (it == seam_.ftp_->files.end())
            return false;
        QFile out(localPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // Returns true only when every byte was written. A missing remote path returns false
        // without creating the local file.
        return out.write(it->second) == it->second.size();
    }

private:
    ScriptedSeam& seam_;
    QString cwd_ = QStringLiteral("/");
};

// The printer writes into printer.pdf inside printDir_. printDir_ is declared before printer_, so
// the folder exists when printer_ is constructed.
ScriptedSeam::ScriptedSeam() : printer_(printDir_.filePath(QStringLiteral("printer.pdf"))) {}

ScriptedSeam::~ScriptedSeam() = default;

void ScriptedSeam::answerMsgBox(int result)
{
    // With no text and no title, this answer accepts any message box.
    msg_.push_back({result, std::nullopt, 0, std::nullopt});
}

void ScriptedSeam::expectMsgBox(const QString& text, int flags, int result, std::optional<QString> title)
{
    msg_.push_back({result, text, flags, std::move(title)});
}

void ScriptedSeam::answerInputBox(const QString& text)
{
    input_.push_back(text);
}

void ScriptedSeam::answerFileDialog(const QString& path, int filterIndex)
{
    file_.push_back({false, path, filterIndex});
}

void ScriptedSeam::cancelFileDialog()
{
    file_.push_back({true, QString(), 0});
}

void ScriptedSeam::acceptProposedName()
{
    // The path is not fixed here: ShowFileDialog resolves it from the dialog's own state when the
    // dialog opens.
    file_.push_back({false, QString(), 0, true});
}

void ScriptedSeam::answerPrinterDialog(bool ok)
{
    printerDialog_.push_back({ok, QString(), std::nullopt, {}});
}

void ScriptedSeam::choosePrinter(const QString& printerName, std::function<void()> whileOpen)
{
    printerDialog_.push_back({true, printerName, std::nullopt, std::move(whileOpen)});
}

void ScriptedSeam::printOnSystemPrinters()
{
    // Clears the printer's output file and takes the names of the system's printers.
    printer_.setOutputFile(QString());
    printerNames_ = platform::systemPrinterNames();
}

void ScriptedSeam::choosePageLayout(int orientation, QPageSize::PageSizeId paper)
{
    printerDialog_.push_back({true, QString(), PageLayout{orientation, QPageSize(paper)}, {}});
}

void ScriptedSeam::shellResult(int result)
{
    shell_.push_back(result);
}

void ScriptedSeam::ftpServer(const QString& host, const QString& user, const QString& password)
{
    ftpUnreachable_ = false;
    // Replaces the whole server, including any files added earlier with ftpFile, so call this
    // before ftpFile.
    ftp_ = FtpServer{host, user, password, {}};
}

void ScriptedSeam::ftpFile(const QString& remotePath, const QByteArray& content)
{
    if (!ftp_)
        ftp_ = FtpServer{};
    ftp_->files[remotePath] = content;
}

std::vector<ScriptedSeam::Call> ScriptedSeam::calls(const QString& kind) const
{
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

QStringList ScriptedSeam::messages() const
{
    QStringList out;
    for (const Call& c : calls_)
        if (c.kind == QLatin1String("MsgBox"))
            out << c.text;
    return out;
}

void ScriptedSeam::unexpected(const QString& what)
{
    // Only the first unexpected call adds a failure. Later ones only throw, so one stray dialog
    // does not flood the log.
    if (!failed_)
        ADD_FAILURE() << "Unexpected " << what.toStdString() << " (no answer was scripted)";
    failed_ = true;
    throw ScriptFailure{what};
}

void ScriptedSeam::verifyNothingLeft()
{
    auto left = [](const char* kind, size_t n) {
        if (n != 0)
            ADD_FAILURE() << n << " scripted " << kind << " answer(s) left over";
    };
    // Each leftover message box answer is reported with its text, or "(any)" when it checks none.
    // Every other queue is reported by its count.
    for (const MsgAnswer& m : msg_)
        ADD_FAILURE() << "Scripted message box left over: " << m.text.value_or(QStringLiteral("(any)")).toStdString();
    left("input box", input_.size());
    left("file dialog", file_.size());
    left("printer dialog", printerDialog_.size());
    left("shell", shell_.size());
    left("DoEvents", doEvents_.size());
    left("message box watch", msgBoxShown_.size());
    left("preview", preview_.size());
    for (const auto& [type, scripts] : modal_)
        left(type.name(), scripts.size());
    for (const auto& [name, scripts] : modalByName_)
        left(qPrintable(name), scripts.size());
    // The queues are cleared so the next step of a test starts empty. The recorded calls and the
    // modes switched on are kept.
    msg_.clear();
    msgBoxShown_.clear();
    preview_.clear();
    input_.clear();
    file_.clear();
    printerDialog_.clear();
    shell_.clear();
    doEvents_.clear();
    modal_.clear();
    modalByName_.clear();
}

void ScriptedSeam::dialogRoundTrip()
{
    // QPointer is used because handling the deactivate event may delete the form, so it is checked
    // again before activating.
    QPointer<platform::Form> owner = platform::forms().activeForm();
    if (!owner)
        return;
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(owner, &deactivate);
    if (!owner)
        return;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(owner, &activate);
}

int ScriptedSeam::ShowMsgBox(const QString& prompt, int buttons, const QString& title)
{
    calls_.push_back({QStringLiteral("MsgBox"), prompt, title, buttons, QString()});
    // The onMsgBox callback runs before any answer is chosen, even when the box then proves to be
    // unexpected.
    if (!msgBoxShown_.empty()) {
        const std::function<void(const QString&)> shown = std::move(msgBoxShown_.front());
        msgBoxShown_.pop_front();
        shown(prompt);
    }
    // Declining applies only when the queue is empty, so queued answers are still used first.
    if (msg_.empty() && declineEveryMsgBox_) {
        // The button that starts nothing: Cancel, No, else OK.
        switch (buttons & 7) {
        case vbOKCancel:
        case vbYesNoCancel:
        case vbRetryCancel:
            return vbCancel;
        case vbYesNo:
            return vbNo;
        default:
            return vbOK;
        }
    }
    if (msg_.empty())
        unexpected(QStringLiteral("message box \"") + prompt + QLatin1Char('"'));
    const MsgAnswer answer = msg_.front();
    msg_.pop_front();
    // Answers queued with answerMsgBox skip these checks. The flags are compared whole, icon bits
    // included.
    if (answer.text) {
        EXPECT_EQ(answer.text->toStdString(), prompt.toStdString()) << "message box text";
        EXPECT_EQ(answer.flags, buttons) << "message box flags of \"" << prompt.toStdString() << '"';
    }
    if (answer.title) {
        EXPECT_EQ(answer.title->toStdString(), title.toStdString()) << "message box title";
    }
    dialogRoundTrip();
    return answer.result;
}

QString ScriptedSeam::ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    calls_.push_back({QStringLiteral("InputBox"), prompt, title, 0, defaultText});
    if (input_.empty())
        unexpected(QStringLiteral("input box \"") + prompt + QLatin1Char('"'));
    const QString answer = input_.front();
    input_.pop_front();
    dialogRoundTrip();
    return answer;
}

bool ScriptedSeam::ShowFileDialog(platform::FileDialogKind kind, platform::FileDialogState& state)
{
    const bool save = kind == platform::FileDialogKind::Save;
    calls_.push_back({save ? QStringLiteral("FileSave") : QStringLiteral("FileOpen"), state.FileName, state.DialogTitle,
                      state.Flags, state.Filter + QStringLiteral(" @ ") + state.InitDir});
    if (file_.empty())
        unexpected(QStringLiteral("file dialog \"") + state.DialogTitle + QLatin1Char('"'));
    const FileAnswer answer = file_.front();
    file_.pop_front();
    dialogRoundTrip();
    if (answer.cancel)
        return false;
    // For a proposed name, InitDir "/tmp/x" and FileName "a.txt" give "/tmp/x/a.txt". An absolute
    // FileName is kept as it is.
    const QString path =
        answer.proposed
            ? QDir(state.InitDir.isEmpty() ? QDir::currentPath() : state.InitDir).absoluteFilePath(state.FileName)
            : answer.path;
    state.FileName = path;
    state.FileTitle = QFileInfo(path).fileName();
    // A filterIndex of 0 keeps the caller's filter.
    if (answer.filterIndex > 0)
        state.FilterIndex = answer.filterIndex;
    return true;
}

bool ScriptedSeam::ShowPrinterDialog()
{
    calls_.push_back({QStringLiteral("PrinterDialog"), QString(), QString(), 0, QString()});
    if (printerDialog_.empty())
        unexpected(QStringLiteral("printer dialog"));
    const PrinterAnswer answer = printerDialog_.front();
    printerDialog_.pop_front();
    const bool ok = answer.ok;
    // whileOpen runs before any printer setting changes, even when the answer is Cancel.
    if (answer.whileOpen)
        answer.whileOpen();
    // As the program's printer dialog: accepted, the printer shown (or chosen) is the one printed on, in place
    // of a PDF file named at each print, on the paper and in the orientation its Properties show (or were set
    // to). The test printer still writes its file.
    if (ok)
        printer_.setPdfTarget(false);
    // Its own file stays; a PDF file named at an earlier print is that print's.
    if (ok && !printer_.namedPdf().isEmpty() && printer_.outputFile() == printer_.namedPdf())
        printer_.setOutputFile(QString());
    // An empty printer name keeps the current printer.
    if (ok && !answer.printer.isEmpty())
        printer_.setPrinterName(answer.printer);
    if (ok && answer.layout) {
        printer_.setOrientation(answer.layout->orientation);
        printer_.setPaper(answer.layout->paper);
    }
    dialogRoundTrip();
    return ok;
}

void ScriptedSeam::ShowModal(platform::Form& form)
{
    // A form without an object name is recorded by its implementation-defined type name.
    const QString name = form.objectName().isEmpty() ? QString::fromLatin1(typeid(form).name()) : form.objectName();
    calls_.push_back({QStringLiteral("ShowModal"), name, form.windowTitle(), 0, QString()});
    std::function<void(platform::Form&)> script;
    // Scripts queued by type are tried before scripts queued by name. The name lookup below calls
    // front() without checking, so a name's queue is erased as soon as it empties.
    if (auto it = modal_.find(std::type_index(typeid(form))); it != modal_.end() && !it->second.empty()) {
        script = std::move(it->second.front());
        it->second.pop_front();
        if (it->second.empty())
            modal_.erase(it);
    } else if (auto named =
                   std::find_if(modalByName_.begin(), modalByName_.end(),
                                [&](const auto& n) { return platform::forms().loadedByName(n.first) == &form; });
               named != modalByName_.end()) {
        script = std::move(named->second.front());
        named->second.pop_front();
        if (named->second.empty())
            modalByName_.erase(named);
    } else if (closeEveryModal_) {
        script = [](platform::Form& shown) { shown.Hide(); };
    } else {
        unexpected(QStringLiteral("modal show of ") + name);
    }

    // The owner is captured before the form shows, so activation can be handed back to it
    // afterwards.
    QPointer<platform::Form> owner = platform::forms().activeForm();
    QPointer<platform::Form> window = &form;
    form.placeOverMainWindow();
    form.show();
    platform::forms().activated(form);
    if (window)
        script(*window);
    // A script that leaves the window visible fails the test, and the window is hidden so the test
    // can go on.
    if (window && window->isLoaded() && window->isVisible()) {
        ADD_FAILURE() << "Modal window " << name.toStdString() << " still shown after its script";
        window->hide();
    }
    // The owner is reactivated unless it is the modal form itself or has been unloaded.
    if (owner && owner != window && owner->isLoaded())
        platform::forms().activated(*owner);
}

void ScriptedSeam::ShowPreview(const QString& caption, std::shared_ptr<const platform::report::Document> document,
                               bool modal)
{
    // The onReport callback runs before the preview is recorded or checked.
    if (!report_.empty()) {
        auto fn = std::move(report_.front());
        report_.pop_front();
        fn();
    }
    calls_.push_back({QStringLiteral("Report"), caption, caption, modal ? 1 : 0, document->plainText()});
    // Every report shown shows each of its texts whole.
    for (int p = 0; p < document->pageCount(); ++p)
        EXPECT_EQ(document->cutTexts(p), QStringList()) << caption.toStdString() << ", page " << p + 1;
    // Files are numbered from 1 by how many came before: report1.pdf, report2.pdf, and so on.
    const QString pdf = printDir_.filePath(QStringLiteral("report%1.pdf").arg(reportPdfs_.size() + 1));
    EXPECT_NO_THROW(document->writePdf(pdf)) << pdf.toStdString();
    reportPdfs_ << pdf;
    reports_.push_back(document);
    // Without showPreviews, a preview is only recorded and written, so a modal one then needs no
    // onPreview script.
    if (!showPreviews_)
        return;
    if (!modal) {
        platform::showReportPreview(caption, std::move(document), false);
        return;
    }
    if (preview_.empty())
        unexpected(QStringLiteral("modal preview ") + caption);
    // The script runs from the preview's own loop once the preview is active, as the clerk meets it.
    std::function<void(QDialog&)> script = std::move(preview_.front());
    preview_.pop_front();
    // The timer is polled every 5 ms from inside the modal preview's loop. showReportPreview
    // blocks until the preview closes, so the lambda's reference captures stay valid. It waits for
    // an active modal QDialog whose title equals the caption.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeWindow());
        if (!shown || shown->windowTitle() != caption || !shown->isModal())
            return;
        poll.stop();
        const QPointer<QDialog> preview = shown;
        script(*preview);
        // The script must close the preview. If it does not, the test fails and the preview is
        // rejected.
        if (preview && preview->isVisible()) {
            ADD_FAILURE() << "Preview " << caption.toStdString() << " still shown after its script";
            preview->reject();
        }
    });
    poll.start();
    platform::showReportPreview(caption, std::move(document), true);
}

int ScriptedSeam::ShellExecute(const QString& operation, const QString& file)
{
    // Text holds the file and detail holds the operation.
    calls_.push_back({QStringLiteral("Shell"), file, QString(), 0, operation});
    if (shell_.empty())
        unexpected(QStringLiteral("shell ") + operation + QLatin1Char(' ') + file);
    const int result = shell_.front();
    shell_.pop_front();
    return result;
}

void ScriptedSeam::HtmlHelp(const QString& helpFile, int context)
{
    calls_.push_back({QStringLiteral("Help"), helpFile, QString(), context, QString()});
    // Without openHelpPages the call is only recorded.
    if (helpPages_)
        platform::openHelpPage(*this, helpFile, context);
}

void ScriptedSeam::RunEvents()
{
    // Every call is counted, even when no callback is queued. Each call uses at most one callback.
    ++doEventsCount_;
    if (doEvents_.empty())
        return;
    auto fn = std::move(doEvents_.front());
    doEvents_.pop_front();
    fn();
}

std::unique_ptr<platform::FtpConnection> ScriptedSeam::FtpConnect(const QString& host, const QString& user,
                                                                  const QString& password, int port, bool useProxy)
{
    calls_.push_back({QStringLiteral("FtpConnect"), host, user, port,
                      useProxy ? QStringLiteral("proxy") : QStringLiteral("direct")});
    // A libcurl connection is still recorded, but the scripted server is ignored.
    if (ftpCurl_)
        return platform::ftpConnect(host, user, password, port, useProxy);
    if (ftpUnreachable_)
        return nullptr;
    if (!ftp_)
        unexpected(QStringLiteral("FTP connection to ") + host);
    // The account is checked only when a host was given. A mismatch returns nullptr, like a
    // refused login, and the port and proxy are never checked.
    if (!ftp_->host.isEmpty() && (ftp_->host != host || ftp_->user != user || ftp_->password != password))
        return nullptr;
    return std::make_unique<ScriptedFtp>(*this);
}

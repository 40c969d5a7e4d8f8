#include "platform/seam/QtSeam.h"

#include "platform/controls/focusmarks.h"
#include "platform/files/ownfiles.h"
#include "platform/forms/Form.h"
#include "platform/forms/controls.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/guarded.h"
#include "platform/ftp/ftp.h"
#include "platform/report/ReportDocument.h"
#include "platform/seam/ReportPrint.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QSpacerItem>
#include <QThread>
#include <QTreeView>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QUrl>
#include <map>

namespace platform {

namespace {

QString titleOrProgram(const QString& title)
{
    return title.isEmpty() ? QString::fromLatin1(kProgramTitle) : title;
}

// The icon and type of a listed file from its name alone. Qt's own provider guesses the type of a file whose name
// does not tell it from the file's first bytes, so a dialog would open every such file it lists: the read of
// /proc/kmsg never returns, and closing the descriptor of kelva.mdb-shm cancels SQLite's locks on it (on Linux a
// process loses all its POSIX locks on a file when it closes any descriptor of that file).
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        return platform::fromToolkit<QIcon>(QIcon(), [&]() -> QIcon {
            if (info.isRoot())
                return icon(Drive);
            if (info.isDir())
                return icon(Folder);
            const QMimeType mime = byName(info);
            QIcon themed = QIcon::fromTheme(mime.iconName());
            if (themed.isNull())
                themed = QIcon::fromTheme(mime.genericIconName());
            return themed.isNull() ? icon(File) : themed;
        });
    }

    QString type(const QFileInfo& info) const override
    {
        return platform::fromToolkit<QString>(QString(), [&]() -> QString {
            if (info.isRoot())
                return QStringLiteral("Drive");
            if (info.isDir())
                return QStringLiteral("Folder");
            if (info.isFile()) {
                const QMimeType mime = byName(info);
                if (!mime.isDefault())
                    return mime.comment().isEmpty() ? mime.name() : mime.comment();
                // A name that tells no type: "MDB-SHM File", as Windows names it.
                const QString suffix = info.suffix().toUpper();
                return suffix.isEmpty() ? QStringLiteral("File") : suffix + QStringLiteral(" File");
            }
            return info.isSymLink() ? QStringLiteral("Shortcut") : QStringLiteral("Unknown");
        });
    }

private:
    QMimeType byName(const QFileInfo& info) const
    {
        return mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase mimes_;
};

// One provider for every dialog: it keeps nothing of a dialog, and is never deleted, so that it outlives every
// model that may still ask it (a folder model asks from its own listing thread).
NameOnlyIconProvider& nameOnlyIcons()
{
    static auto* provider = new NameOnlyIconProvider;
    return *provider;
}

// Lets the dialog list folders by name only: the file dialog's own folder model and every other folder model in
// it (the printer dialog's file name completer), those the dialog makes only as it is shown included. Called
// again as the dialog is polished and shown, and as its widgets are: a model starts listing only once the event
// loop runs, after all of these.
void listByNameOnly(QWidget& dialog)
{
    // The models themselves: the file dialog's own setter also redraws its side bar, which it may not have made yet.
    NameOnlyIconProvider& provider = nameOnlyIcons();
    for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>())
        if (model->iconProvider() != &provider)
            model->setIconProvider(&provider);
}

// Every file and printer dialog of the program lists by name only, also those that Qt makes by itself inside
// another dialog (the printer dialog's "..." opens a file dialog of its own): each is caught as it and its
// widgets are polished and as it is shown, before it lists anything, and never a desktop's own dialog.
class NameOnlyDialogs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            const QEvent::Type type = event->type();
            if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::ChildPolished)
                if (auto* dialog = qobject_cast<QDialog*>(watched))
                    if (qobject_cast<QFileDialog*>(dialog) || qobject_cast<QPrintDialog*>(dialog)) {
                        if (auto* files = qobject_cast<QFileDialog*>(dialog))
                            files->setOption(QFileDialog::DontUseNativeDialog, true);
                        listByNameOnly(*dialog);
                    }
            return QObject::eventFilter(watched, event);
        });
    }
};

}  // namespace

void listDialogsByNameOnly()
{
    static QPointer<NameOnlyDialogs> installed;
    if (installed || !qApp)
        return;
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    installed = new NameOnlyDialogs(qApp);
    qApp->installEventFilter(installed);
}

QtSeam::QtSeam()
{
    listDialogsByNameOnly();
    // The desktop's keys hold in the seam's dialogs too, also in those shown before any window of the program; so
    // does the focus shown.
    followKeyRules();
    markEveryFocus();
}

QWidget* dialogParent()
{
    if (QWidget* active = ActivationReturn::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // No window active (the last box took the activation with it): the main window still owns the box, which
    // then stands over it rather than alone in the middle of the screen.
    Form* main = forms().mainForm();
    return main && main->isVisible() && !main->isMinimized() ? main : nullptr;
}

int titleBarWidth(const QString& title)
{
    // The window manager draws the title in a bold face of about the program's size, beside the window's
    // icon and its close, minimise and maximise buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int iconAndButtons = 140;
    return QFontMetrics(font).horizontalAdvance(title) * 11 / 10 + iconAndButtons;
}

void fitTitle(QMessageBox& box)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void showColumnsWhole(QFileDialog& dialog)
{
    dialog.resize(std::max(dialog.width(), 900), std::max(dialog.height(), 500));
    // Size, type and date as wide as their texts; the name takes the rest.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
}

namespace {

// The name typed in the dialog's name box, as the clerk spelled it: from the folder the dialog shows, "~" the
// home folder. Qt's own reading of it drops ".." as text, where the system steps out of where a linked folder
// really is.
QString typedName(const QFileDialog& dialog, const QString& typed)
{
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        return QDir::homePath() + typed.mid(1);
    if (QDir::isAbsolutePath(typed))
        return typed;
    return dialog.directory().path() + QLatin1Char('/') + typed;
}

// A name typed in the dialog is taken as the system takes it (ownfiles::reached) before the dialog reads it, so
// that the folder entered, the dialog's own check of a file not there and the name it gives back are those of the
// file the system reaches. A name with wildcard characters ("*", "*.pdf", "fee??.xls", also after a folder) filters the
// list, as file dialogs take it; the dialog stays, and no file of that name is written or read.
class FileDialogWithFilters : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        platform::fromToolkit([&] {
            auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            const QString typed = edit ? edit->text() : QString();
            if (typed.isEmpty()) {
                QFileDialog::accept();
                return;
            }
            const QString spelled = typedName(*this, typed);
            const QFileInfo name(ownfiles::reached(spelled));
            const QString pattern = name.fileName();
            if (pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'))) {
                if (name.absoluteDir().exists() && name.absolutePath() != directory().absolutePath())
                    setDirectory(name.absolutePath());
                for (QFileSystemModel* model : findChildren<QFileSystemModel*>())
                    model->setNameFilters({pattern});
                edit->clear();
                return;
            }
            // Without "." or ".." in it the name reads as the system reads it: the dialog takes it as it is.
            if (name.filePath() == spelled) {
                QFileDialog::accept();
                return;
            }
            // A folder is entered, as the dialog enters one.
            if (name.isDir()) {
                setDirectory(name.filePath());
                edit->clear();
                return;
            }
            // The list's selection gives way to the name: the dialog gives back a selected file before a typed one.
            if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView")); list && list->selectionModel())
                list->selectionModel()->clearSelection();
            edit->setText(name.filePath());
            QFileDialog::accept();
        });
    }

    // The open dialog enables Open for a typed name by its own reading of it: a file the system reaches by the
    // name enables it as well.
    void enableOpenFor(const QString& typed)
    {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (open && !typed.isEmpty() && fileMode() == ExistingFile &&
            QFileInfo(ownfiles::reached(typedName(*this, typed))).isFile())
            open->setEnabled(true);
    }
};

}  // namespace

int QtSeam::ShowMsgBox(const QString& prompt, int buttons, const QString& title)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(titleOrProgram(title));
    box.setText(prompt);
    switch (buttons & 0x70) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    for (const int answer : messageBoxAnswers(buttons)) {
        const QMessageBox::StandardButton button = answer == vbOK       ? QMessageBox::Ok
                                                   : answer == vbCancel ? QMessageBox::Cancel
                                                   : answer == vbAbort  ? QMessageBox::Abort
                                                   : answer == vbRetry  ? QMessageBox::Retry
                                                   : answer == vbIgnore ? QMessageBox::Ignore
                                                   : answer == vbYes    ? QMessageBox::Yes
                                                                        : QMessageBox::No;
        choices.push_back({button, answer});
        box.addButton(button);
        if (answer == defaultAnswer(buttons))
            box.setDefaultButton(button);
    }
    fitTitle(box);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Choice& c : choices)
        if (c.button == clicked)
            return c.result;
    // Closed without a button: Cancel where there is one, else the only button.
    for (const Choice& c : choices)
        if (c.result == vbCancel)
            return vbCancel;
    return choices.size() == 1 ? choices.front().result : vbCancel;
}

QString QtSeam::ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(dialogParent(), titleOrProgram(title), prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QStringList qtNameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

bool QtSeam::ShowFileDialog(FileDialogKind kind, FileDialogState& state)
{
    const QString before = QDir::currentPath();
    FileDialogWithFilters dialog(dialogParent(), state.DialogTitle);
    // Always Qt's own dialog: a desktop's dialog (GTK's) runs inside the program and reads the files it lists.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    listByNameOnly(dialog);
    dialog.setAcceptMode(kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (kind == FileDialogKind::Save && !(state.Flags & cdlOFNOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = qtNameFilters(state.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(std::max(0, state.FilterIndex - 1), filters.front()));
    }
    if (!state.InitDir.isEmpty())
        dialog.setDirectory(state.InitDir);
    if (!state.FileName.isEmpty())
        dialog.selectFile(state.FileName);
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(edit, &QLineEdit::textChanged, &dialog, [&dialog](const QString& typed) {
            platform::fromToolkit([&] { dialog.enableOpenFor(typed); });
        });
    showColumnsWhole(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    QDir::setCurrent(before);
    if (!accepted)
        return false;
    state.FileName = QDir::toNativeSeparators(dialog.selectedFiles().front());
    state.FileTitle = QFileInfo(state.FileName).fileName();
    state.FilterIndex = std::max<int>(1, filters.indexOf(dialog.selectedNameFilter()) + 1);
    return true;
}

namespace {

// The paper and orientation of the printer dialog's Properties. Qt opens each Properties on the printer's own
// default paper, and when the printer dialog is accepted it applies its Properties to its printer, also those never
// shown: read back from the printer, the queue's default would take the place of the paper chosen. So every
// Properties opens on the sheet chosen last, and only what the clerk accepted in one is taken.
// The dialog offers only what a print honours: every document prints whole, in order, within the margins its own
// layout keeps, so the dialog's print range and page set, its reverse order and the Properties' margins are not
// shown.
class PropertiesSheet : public QObject {
public:
    PropertiesSheet(QDialog& dialog, const QPageSize& paper, int orientation)
        : dialog_(&dialog), paper_(paper), orientation_(orientation)
    {
        qApp->installEventFilter(this);
    }
    ~PropertiesSheet() override
    {
        cleanUp([this] { qApp->removeEventFilter(this); });
    }
    PropertiesSheet(const PropertiesSheet&) = delete;
    PropertiesSheet& operator=(const PropertiesSheet&) = delete;

    // Whether Properties were accepted, and the sheet they showed then.
    bool chosen() const { return chosen_; }
    QPageSize paper() const { return paper_; }
    int orientation() const { return orientation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return platform::fromToolkit<bool>(false, [&]() -> bool {
            if (event->type() == QEvent::Show && watched == dialog_) {
                hideUnhonoured(dialog_->findChild<QWidget*>(QStringLiteral("gbPrintRange")));
                hideUnhonoured(dialog_->findChild<QWidget*>(QStringLiteral("reverse")));
            }
            if (event->type() == QEvent::Show)
                if (auto* properties = qobject_cast<QDialog*>(watched);
                    properties && properties != dialog_ && inDialog(*properties) && !opened_.contains(properties)) {
                    opened_ << properties;
                    if (auto* margin = properties->findChild<QWidget*>(QStringLiteral("topMargin")))
                        hideUnhonoured(margin->parentWidget());
                    showSheet(*properties);
                    QObject::connect(properties, &QDialog::accepted, this,
                                     [this, properties] { platform::fromToolkit([&] { takeSheet(*properties); }); });
                }
            return QObject::eventFilter(watched, event);
        });
    }

private:
    // Hides a choice and disables it: the toolkit shows the print range again each time the dialog is shown,
    // before this runs.
    static void hideUnhonoured(QWidget* choice)
    {
        if (!choice)
            return;
        choice->setEnabled(false);
        choice->hide();
    }

    bool inDialog(const QObject& window) const
    {
        for (const QObject* o = window.parent(); o; o = o->parent())
            if (o == dialog_)
                return true;
        return false;
    }

    // "Custom" carries no page size of its own: its size is the width and height typed beside the list, in the
    // unit shown there, and as the sheet is turned.
    static bool isCustom(const QComboBox& sizes, int index) { return !sizes.itemData(index).isValid(); }

    static QPageSize::Unit unitShown(const QDialog& properties)
    {
        const auto* units = properties.findChild<QComboBox*>(QStringLiteral("unitCombo"));
        return units ? static_cast<QPageSize::Unit>(units->currentData().value<QPageLayout::Unit>()) : QPageSize::Point;
    }

    void showSheet(QDialog& properties)
    {
        // Turned first: the custom width and height below are typed as the turned sheet shows them.
        const QString option = orientation_ == 2 ? QStringLiteral("landscape") : QStringLiteral("portrait");
        if (auto* turn = properties.findChild<QRadioButton*>(option); turn && !turn->isChecked())
            turn->click();
        auto* sizes = properties.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        if (!sizes)
            return;
        for (int i = 0; i < sizes->count(); ++i)
            if (!isCustom(*sizes, i) && sizes->itemData(i).value<QPageSize>().isEquivalentTo(paper_)) {
                sizes->setCurrentIndex(i);
                return;
            }
        // A paper the printer does not name: its custom size, where the printer takes one.
        for (int i = 0; i < sizes->count(); ++i)
            if (isCustom(*sizes, i)) {
                sizes->setCurrentIndex(i);
                QSizeF size = paper_.size(unitShown(properties));
                if (orientation_ == 2)
                    size.transpose();
                auto* width = properties.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
                auto* height = properties.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
                if (width && height) {
                    width->setValue(size.width());
                    height->setValue(size.height());
                }
                return;
            }
    }

    // The paper the sheet shows; invalid when it shows none.
    static QPageSize shownPaper(const QDialog& properties)
    {
        const auto* sizes = properties.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        if (!sizes || sizes->currentIndex() < 0)
            return QPageSize();
        if (!isCustom(*sizes, sizes->currentIndex()))
            return sizes->currentData().value<QPageSize>();
        const auto* width = properties.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
        const auto* height = properties.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
        const auto* landscape = properties.findChild<QRadioButton*>(QStringLiteral("landscape"));
        if (!width || !height)
            return QPageSize();
        QSizeF size(width->value(), height->value());
        if (landscape && landscape->isChecked())
            size.transpose();
        return QPageSize(size, unitShown(properties));
    }

    void takeSheet(QDialog& properties)
    {
        const QPageSize shown = shownPaper(properties);
        if (shown.isValid())
            paper_ = shown;
        if (auto* landscape = properties.findChild<QRadioButton*>(QStringLiteral("landscape")))
            orientation_ = landscape->isChecked() ? 2 : 1;
        chosen_ = true;
    }

    QPointer<QDialog> dialog_;
    QList<QPointer<QDialog>> opened_;
    QPageSize paper_;
    int orientation_;
    bool chosen_ = false;
};

}  // namespace

bool QtSeam::ShowPrinterDialog()
{
    // Qt's dialog would offer a printer of no name, which prints nothing.
    if (PrinterNames().isEmpty()) {
        MsgBox(kNoPrinter, vbOKOnly + vbExclamation);
        return false;
    }
    QPrinter printer;
    if (!printer_.PrinterName().isEmpty())
        printer.setPrinterName(printer_.PrinterName());
    printer.setPageSize(printer_.Paper());
    printer.setPageOrientation(printer_.Orientation() == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The dialog opens on the job chosen last (copies, collation, sides, the server's options).
    printer_.Job().applyTo(printer);
    QPrintDialog dialog(&printer, dialogParent());
    listByNameOnly(dialog);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // The dialog's Properties show the paper and orientation the reports print on, and change them.
    PropertiesSheet sheet(dialog, printer_.Paper(), printer_.Orientation());
    // The printer chosen is read once the dialog has ended, not before it was shown.
    const int result = dialog.exec();
    if (!printer_.takePrinterDialogAnswer(result, printer.printerName(), PrintJob::of(printer)))
        return false;
    if (sheet.chosen()) {
        printer_.setOrientation(sheet.orientation());
        printer_.setPaper(sheet.paper());
    }
    return true;
}

void QtSeam::ShowModal(Form& form)
{
    QPointer<Form> window = &form;
    QEventLoop loop;
    QObject::connect(&form, &Form::modalEnded, &loop, &QEventLoop::quit);
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form.placeOverMainWindow();
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    raiseWindow(form);
    form.activateWindow();
    if (window && window->isLoaded())
        forms().activated(*window);
    if (window && window->isVisible() && window->isLoaded())
        loop.exec();
    if (window)
        window->setWindowModality(Qt::NonModal);
}

namespace {

// A report's preview window: its pages as they print, paged and zoomed, with its own printer. Built on Qt's preview
// widget alone, so that no print path of Qt's own can be reached from it: its Print prints as the program prints
// everywhere (the seam's printer dialog and printer, or the PDF file the clerk names, written through the
// program's writer). The pages keep the paper and orientation of the report's design, so the window offers no
// other.
class ReportPreview : public QDialog {
public:
    ReportPreview(std::shared_ptr<const report::Document> document, QWidget* parent)
        : QDialog(parent),
          printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
          document_(std::move(document))
    {
        printer_->setPageSize(QPageSize(QPageSize::Letter));
        preview_ = new QPrintPreviewWidget(printer_.get(), this);
        QObject::connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
            try {
                document_->drawPreview(*p);
            } catch (...) {
                // The preview shows the pages it could draw; printing reports its own failure.
            }
        });
        bar_ = new QToolBar(this);
        bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        addTools(*bar_);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar_);
        layout->addWidget(preview_, 1);
        QObject::connect(preview_, &QPrintPreviewWidget::previewChanged, this,
                         [this] { platform::fromToolkit([&] { showPageNumber(); }); });
        // The page shown changes as the pages scroll, too.
        for (QScrollBar* scroll : preview_->findChildren<QScrollBar*>())
            QObject::connect(scroll, &QScrollBar::valueChanged, this,
                             [this] { platform::fromToolkit([&] { showPageNumber(); }); });
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
        resize(900, 760);
    }

    // Shown modeless: the window that opened the preview is active again once it is closed, the window that owns
    // it where that one has gone. A preview that takes the place of another gives the activation back where the
    // one it replaces would have.
    void giveActivationBackOnClose(ReportPreview* replaced)
    {
        back_ = replaced && replaced->back_ ? std::move(replaced->back_)
                                            : std::make_unique<ActivationReturn>(parentWidget());
        QObject::connect(this, &QDialog::finished, this, [this] { platform::fromToolkit([&] { back_.reset(); }); });
    }

protected:
    // Enter presses the tool that has the focus, as it presses a focused button in every window.
    void keyPressEvent(QKeyEvent* event) override
    {
        platform::fromToolkit([&] {
            const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
            auto* focused = qobject_cast<QToolButton*>(focusWidget());
            if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focused &&
                focused->parentWidget() == bar_) {
                focused->click();
                return;
            }
            QDialog::keyPressEvent(event);
        });
    }

    // Wide enough for every tool, Print and Close included, once their texts are measured.
    void showEvent(QShowEvent* event) override
    {
        platform::fromToolkit([&] {
            QDialog::showEvent(event);
            const QLayout* tools = bar_->layout();
            const int needed = (tools ? tools->sizeHint().width() : bar_->sizeHint().width()) + 24;
            if (width() < needed)
                resize(needed, height());
        });
    }

private:
    // Every tool is reached by Tab and pressed by Space or Enter, and the keys of a desktop's print preview do
    // what its tools do from anywhere in the window; each tool's tip shows its key.
    void addTools(QToolBar& bar)
    {
        auto tool = [&](const QString& text, const QList<QKeySequence>& keys, auto slot) {
            QAction* action = bar.addAction(text);
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            action->setToolTip(
                keys.isEmpty() ? text
                               : QStringLiteral("%1 (%2)").arg(text, keys.front().toString(QKeySequence::NativeText)));
            // Each tool is an event procedure of its own: what fails in it is told and goes no further.
            QObject::connect(action, &QAction::triggered, this, [slot] { guarded(slot); });
            if (QWidget* button = bar.widgetForAction(action))
                button->setFocusPolicy(Qt::TabFocus);
            return action;
        };
        tool(QStringLiteral("First"), {Qt::Key_Home}, [this] { turnTo(1); });
        tool(QStringLiteral("Previous"), {Qt::Key_PageUp}, [this] { turnTo(preview_->currentPage() - 1); });
        page_ = new QSpinBox(&bar);
        page_->setMinimum(1);
        page_->setKeyboardTracking(false);
        page_->setToolTip(QStringLiteral("Page"));
        bar.addWidget(page_);
        pages_ = new QLabel(&bar);
        bar.addWidget(pages_);
        QObject::connect(page_, &QSpinBox::valueChanged, this,
                         [this](int n) { platform::fromToolkit([&] { turnTo(n); }); });
        tool(QStringLiteral("Next"), {Qt::Key_PageDown}, [this] { turnTo(preview_->currentPage() + 1); });
        tool(QStringLiteral("Last"), {Qt::Key_End}, [this] { turnTo(preview_->pageCount()); });
        bar.addSeparator();
        tool(QStringLiteral("Fit Width"), {QKeySequence(Qt::CTRL | Qt::Key_9)}, [this] { preview_->fitToWidth(); });
        tool(QStringLiteral("Fit Page"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { preview_->fitInView(); });
        tool(QStringLiteral("Zoom In"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
             [this] { preview_->zoomIn(); });
        tool(QStringLiteral("Zoom Out"), {QKeySequence::ZoomOut}, [this] { preview_->zoomOut(); });
        bar.addSeparator();
        tool(QStringLiteral("One Page"), {QKeySequence(Qt::CTRL | Qt::Key_1)},
             [this] { preview_->setSinglePageViewMode(); });
        tool(QStringLiteral("Facing Pages"), {QKeySequence(Qt::CTRL | Qt::Key_2)},
             [this] { preview_->setFacingPagesViewMode(); });
        tool(QStringLiteral("All Pages"), {QKeySequence(Qt::CTRL | Qt::Key_3)},
             [this] { preview_->setAllPagesViewMode(); });
        bar.addSeparator();
        tool(QStringLiteral("Print"), {QKeySequence::Print}, [this] {
            if (printPreviewedReport(seam(), *document_))
                accept();
        });
        tool(QStringLiteral("Close"), {Qt::Key_Escape}, [this] { reject(); });
    }

    void turnTo(int page)
    {
        preview_->setCurrentPage(page);
        showPageNumber();
    }

    void showPageNumber()
    {
        const QSignalBlocker quiet(page_);
        page_->setMaximum(std::max(1, preview_->pageCount()));
        page_->setValue(preview_->currentPage());
        pages_->setText(QStringLiteral(" of %1 ").arg(preview_->pageCount()));
    }

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<ActivationReturn> back_;
    std::shared_ptr<const report::Document> document_;
    QPrintPreviewWidget* preview_ = nullptr;
    QToolBar* bar_ = nullptr;
    QSpinBox* page_ = nullptr;
    QLabel* pages_ = nullptr;
};

std::map<QString, QPointer<ReportPreview>>& openPreviews()
{
    static std::map<QString, QPointer<ReportPreview>> previews;
    return previews;
}

}  // namespace

void showReportPreview(const QString& caption, std::shared_ptr<const report::Document> document, bool modal)
{
    auto* preview = new ReportPreview(std::move(document), dialogParent());
    preview->setWindowTitle(caption);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        preview->exec();
        return;
    }
    // A second modeless preview of the same report takes the place of the first.
    QPointer<ReportPreview>& open = openPreviews()[caption];
    preview->giveActivationBackOnClose(open);
    if (open)
        open->close();
    open = preview;
    preview->setModal(false);
    preview->show();
    ActivationReturn::shownInFront(*preview);
}

void QtSeam::ShowPreview(const QString& caption, std::shared_ptr<const report::Document> document, bool modal)
{
    showReportPreview(caption, std::move(document), modal);
}

namespace {

// Runs the desktop's opener and reports whether it handed the target to an application: above 32 when it
// did, 31 when there is no opener or it failed. An opener still running after a few seconds has passed the
// target to an application that keeps it in the foreground.
int launchWith(const QString& program, const QStringList& arguments)
{
    auto* process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) {
        process->deleteLater();
        return 31;
    }
    if (!process->waitForFinished(3000))
        return 42;
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 ? 42 : 31;
}

}  // namespace

int QtSeam::ShellExecute(const QString& operation, const QString& file)
{
    const bool web = file.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ||
                     file.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
    if (web)
        return launchWith(QStringLiteral("xdg-open"), {QUrl::fromUserInput(file).toString()});
    if (!QFileInfo::exists(file))
        return 2;
    if (operation.compare(QLatin1String("Print"), Qt::CaseInsensitive) == 0)
        return launchWith(QStringLiteral("lp"), {file});
    return launchWith(QStringLiteral("xdg-open"), {QFileInfo(file).absoluteFilePath()});
}

QString helpPagePath(const QString& programFolder, const QString& helpFile, int context)
{
    const QString base = QFileInfo(helpFile).completeBaseName();
    return QDir(programFolder).filePath(QStringLiteral("help/%1/%2.html").arg(base).arg(context));
}

void QtSeam::HtmlHelp(const QString& helpFile, int context)
{
    openHelpPage(*this, helpFile, context);
}

namespace {
int doEventsDepth = 0;
}  // namespace

void QtSeam::RunEvents()
{
    ++doEventsDepth;
    QCoreApplication::processEvents();
    --doEventsDepth;
}

bool eventLoopAtRest()
{
    return QThread::currentThread()->loopLevel() == 1 && doEventsDepth == 0 && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget();
}

std::unique_ptr<FtpConnection> QtSeam::FtpConnect(const QString& host, const QString& user, const QString& password,
                                                  int port, bool useProxy)
{
    return ftpConnect(host, user, password, port, useProxy);
}

void QtSeam::SetMousePointer(int pointer)
{
    const bool wait = pointer == vbHourglass || pointer == 13;
    if (wait == waitCursor_)
        return;
    waitCursor_ = wait;
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform

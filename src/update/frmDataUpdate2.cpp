/*
 * Runs the data update wizard: a first page with the update web address, a second page that either
 * offers an update or, with no internet, lets the user browse to an update file, and a third page
 * saying the data is current. Next compares the update file in the program folder (parms_upd) with
 * kelva.mdb (parms_cl), then asks the update server; Update downloads or copies the file, compares
 * again and applies it through update::applyUpdate when it is later. Data5's connection to the
 * update file is released before each download, copy or apply and after failures. A successful
 * apply ends the program.
 */
#include "update/frmDataUpdate2.h"

#include "platform/forms/FormRegistry.h"

#include "app/endprogram.h"
#include "app/globals.h"
#include "platform/files/filegate.h"
#include "buildsettings.h"
#include "platform/controls/twips.h"
#include "platform/forms/InputBlock.h"
#include "platform/forms/controls.h"
#include "platform/seam/Seam.h"
#include "update/applydriver.h"
#include "update/updateserver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>

using platform::place;

namespace {

// Starts the list of updated tables; applyUpdate appends the families' words to strUpdTables and
// the completion message shows the result.
const QString kUpdatedTables = QStringLiteral("The tables updated inlcude: ");

// The picture at the left of every page.
QLabel* picture(QWidget* page, const QString& name)
{
    // Draws the picture in code: a vertical blue gradient with white bold text, sized in twips
    // through platform::tw like every placement here.
    auto* p = new QLabel(page);
    p->setObjectName(name);
    place(p, 120, 240, 1800, 3720);
    QPixmap pix(platform::tw(1800), platform::tw(3720));
    QPainter paint(&pix);
    QLinearGradient fill(0, 0, 0, pix.height());
    fill.setColorAt(0, QColor(0, 51, 128));
    fill.setColorAt(1, QColor(90, 150, 220));
    paint.fillRect(pix.rect(), fill);
    paint.setPen(Qt::white);
    QFont f = paint.font();
    f.setBold(true);
    f.setPointSize(14);
    paint.setFont(f);
    // The title is centred in the top half, the two-line caption in the middle half.
    paint.drawText(pix.rect().adjusted(0, 0, 0, -pix.height() / 2), Qt::AlignCenter, QStringLiteral("KELVA"));
    f.setPointSize(11);
    paint.setFont(f);
    paint.drawText(pix.rect().adjusted(0, pix.height() / 4, 0, -pix.height() / 4), Qt::AlignCenter,
                   QStringLiteral("Data\nUpdate"));
    paint.end();
    p->setPixmap(pix);
    return p;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    // Every label is plain text that wraps inside its twip box, aligned top-left.
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(l, left, top, width, height);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width)
{
    // All buttons share a height of 420 twips.
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    place(b, left, top, width, 420);
    return b;
}

QFrame* page(QWidget* parent, const QString& name)
{
    // Every page frame fills the same rectangle below the Exit button, so showing one frame and
    // hiding the others switches pages.
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    place(f, 120, 600, 7680, 4500);
    return f;
}

}  // namespace

QString frmDataUpdate2::updateWebPage()
{
    // Label2 and Label4 show this address and Label2_Click opens it.
    return QString::fromUtf8(build::WebAddress);
}

frmDataUpdate2::frmDataUpdate2()
{
    setObjectName(QStringLiteral("frmDataUpdate2"));
    // Title bar with only a close button, and a fixed size: no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("Data Update"));
    setFixedSize(platform::tw(7920), platform::tw(5220));

    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("Exit"), 6600, 120, 1080);

    Frame1 = page(this, QStringLiteral("Frame1"));
    Picture1 = picture(Frame1, QStringLiteral("Picture1"));
    Label1 = label(Frame1, QStringLiteral("Label1"),
                   QStringLiteral("All updates for the current fiscal year are available on-line at no additional "
                                  "cost.  Use the link below:"),
                   2160, 360, 5400, 900);
    Label2 = label(Frame1, QStringLiteral("Label2"), QStringLiteral(" ") + updateWebPage(), 2160, 1380, 5400, 360);
    QFont link = Label2->font();
    link.setBold(true);
    link.setUnderline(true);
    Label2->setFont(link);
    Label2->setStyleSheet(QStringLiteral("color: #0000FF"));
    Label2->setCursor(Qt::PointingHandCursor);
    Label6 = label(Frame1, QStringLiteral("Label6"),
                   QStringLiteral("Note: You need internet access to update KELVA Morvex."), 2160, 2100, 5400, 600);
    btnNext = button(Frame1, QStringLiteral("btnNext"), QStringLiteral("Next >>"), 5160, 3780, 1140);
    Command1 = button(Frame1, QStringLiteral("Command1"), QStringLiteral("Cancel"), 6420, 3780, 1140);
    btnNext->setVisible(false);
    Command1->setVisible(false);

    Frame2 = page(this, QStringLiteral("Frame2"));
    Picture2 = picture(Frame2, QStringLiteral("Picture2"));
    // Label3 and Label5 share one box on Frame2: the offered page shows Label3, the no-connection
    // page shows Label5.
    Label3 = label(Frame2, QStringLiteral("Label3"),
                   QString(97, QLatin1Char(' ')) +
                       QStringLiteral("The current update file has data available for download . Click the Update "
                                      "button to proceed.") +
                       QStringLiteral("  "),
                   2160, 360, 5400, 1560);
    Label5 = label(Frame2, QStringLiteral("Label5"),
                   QStringLiteral("The wizard could not find a connection to the internet.  If you wish to manually "
                                  "update from an exisiting file on your PC, use the browse option below, navigate to "
                                  "the existing update file, and click the 'Update' button."),
                   2160, 360, 5400, 1560);
    Label7 = label(Frame2, QStringLiteral("Label7"), QStringLiteral("LOADING. . ."), 2160, 2040, 5400, 300);
    QFont status = Label7->font();
    status.setBold(true);
    Label7->setFont(status);
    Text1 = new QLineEdit(Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    place(Text1, 2160, 2460, 4080, 330);
    Command2 = button(Frame2, QStringLiteral("Command2"), QStringLiteral("Browse"), 6360, 2415, 1200);
    ProgressBar1 = new QProgressBar(Frame2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    place(ProgressBar1, 2160, 3060, 5400, 300);
    // Command3 is an indexed group, 0 Update and 1 Exit on Frame2 and 2 Exit Update on Frame3;
    // Command3_Click treats every index but 0 as exit.
    Command3.add(0, button(Frame2, QStringLiteral("Command3_0"), QStringLiteral("Update"), 5160, 3780, 1140));
    Command3.add(1, button(Frame2, QStringLiteral("Command3_1"), QStringLiteral("Exit"), 6420, 3780, 1140));

    Frame3 = page(this, QStringLiteral("Frame3"));
    Picture3 = picture(Frame3, QStringLiteral("Picture3"));
    Frame4 = new QFrame(Frame3);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setFrameShape(QFrame::Box);
    place(Frame4, 2160, 360, 5400, 1500);
    Label4 = label(Frame4, QStringLiteral("Label4"),
                   QStringLiteral("Please visit ") + updateWebPage() + QStringLiteral(" for updates."), 180, 240, 5040,
                   1020);
    Command3.add(2, button(Frame3, QStringLiteral("Command3_2"), QStringLiteral("Exit Update"), 6060, 3780, 1500));

    // Frame2 starts in its offered layout; the status line, the no-connection text and the browse
    // controls stay hidden until a page shows them.
    Label3->hide();
    Label7->hide();
    Label5->hide();
    Text1->hide();
    Command2->hide();

    wire();
}

void frmDataUpdate2::wire()
{
    // The address reacts to a left-button release only.
    platform::onMouseUp(Label2, [this](int Button, int, double, double) {
        if (Button == platform::vbLeftButton)
            Label2_Click();
    });
    platform::onClick(Command4, [this] { Command4_Click(); });
    platform::onClick(Command1, [this] { Command1_Click(); });
    platform::onClick(btnNext, [this] { btnNext_Click(); });
    platform::onClick(Command2, [this] { Command2_Click(); });
    platform::onClick(Command3, [this](int Index) { Command3_Click(Index); });
}

void frmDataUpdate2::Form_Load()
{
    Frame1->show();
    Frame2->hide();
    Frame3->hide();
    // Each load resets the shared connection state: not connected, internet assumed present
    // (NoInternet 0; -1 means none), transfer type 1 and no open session.
    update::UpdateConnection& c = update::connection();
    c.FtpConnected = 0;
    c.NoInternet = 0;
    c.FtpTransferType = 1;
    c.FtpSession.reset();
}

void frmDataUpdate2::Form_QueryUnload(int& Cancel, int)
{
    // The window stays while its update is applied.
    if (applying_)
        Cancel = 1;
}

int frmDataUpdate2::LaunchFile(const QString& file, int action, int)
{
    // Whatever fails (the shell's refusal, no memory left for the call) gives the result 0.
    try {
        // Action 0 opens the file, any other value prints it; the third argument is ignored.
        return seam().ShellExecute(action == 0 ? QStringLiteral("Open") : QStringLiteral("Print"), file);
    } catch (...) {
        (void)dao::trapped();
        return 0;
    }
}

void frmDataUpdate2::Label2_Click()
{
    // Every failed launch says so: no browser, a failing opener, an address the desktop cannot take.
    const int result = LaunchFile(updateWebPage(), 0, 1);
    // A result of 32 or less counts as failure, following ShellExecute's convention, so
    // LaunchFile's 0 after an exception also shows the message.
    if (result <= 32)
        seam().MsgBox(QStringLiteral("Could not open a browser for viewing websites"), vbOKOnly);
}

void frmDataUpdate2::Command4_Click()
{
    Unload();
}

void frmDataUpdate2::Command1_Click()
{
    Unload();
}

void frmDataUpdate2::refreshDates()
{
    // Data1 reads the installed date from parms_cl of kelva.mdb and Data5 the offered date from
    // parms_upd of the update file; this must run before installedDate or offeredDate.
    const QString connect = QStringLiteral(";PWD=") + QString::fromUtf8(build::DbPassword) + QStringLiteral(";");
    Data1.setConnect(connect);
    Data1.setDatabaseName(programPath(QStringLiteral("kelva.mdb")));
    Data1.setRecordSource(QStringLiteral("select dataupdate from parms_cl"));
    Data1.Refresh();
    Data5.setConnect(connect);
    Data5.setDatabaseName(programPath(update::kUpdateFileName));
    Data5.setRecordSource(QStringLiteral("select dataupdate from parms_upd"));
    Data5.Refresh();
}

namespace {
QDateTime firstDate(platform::DataControl& data)
{
    dao::Recordset& rs = data.Recordset();
    // Gives an invalid QDateTime when the table has no rows.
    return rs.EOF() ? QDateTime() : rs[QStringLiteral("dataupdate")].Value().toDateTime();
}
}  // namespace

QDateTime frmDataUpdate2::installedDate()
{
    return firstDate(Data1);
}

QDateTime frmDataUpdate2::offeredDate()
{
    return firstDate(Data5);
}

void frmDataUpdate2::releaseData5()
{
    // The recordset goes with the connection it holds.
    if (Data5.hasRecordset())
        static_cast<dao::Recordset&>(Data5.Recordset()) = dao::Recordset();
    // Replacing, downloading or applying the update file is always preceded by this call.
    Data5.setDatabaseName(QString());
    Data5.setConnect(QString());
    Data5.setRecordSource(QString());
}

void frmDataUpdate2::showPreparation()
{
    seam().MsgBox(QStringLiteral("This updates the necessary tables in KELVA Morvex. This process may take up to 5 "
                                 "minutes on an older PC. ") +
                      QStringLiteral("If the process should stop while in progress of updating, you will need to "
                                     "rerun ") +
                      QStringLiteral("the update before using KELVA Morvex again."),
                  vbOKOnly);
}

void frmDataUpdate2::showOfferedPage()
{
    Frame1->hide();
    Frame3->hide();
    Label3->show();
    Label5->hide();
    Label7->hide();
    ProgressBar1->hide();
    Frame2->show();
    Command3(1)->show();
    Command3(0)->show();
}

void frmDataUpdate2::showUpToDatePage()
{
    Frame1->hide();
    Frame3->show();
    Frame2->hide();
}

void frmDataUpdate2::showNoConnectionPage()
{
    Frame1->hide();
    Frame3->hide();
    Frame2->show();
    Label3->hide();
    Label5->show();
    Label7->hide();
    ProgressBar1->hide();
    Text1->show();
    Command2->show();
    // NoInternet -1 makes Update copy the browsed file instead of downloading.
    update::connection().NoInternet = -1;
}

void frmDataUpdate2::btnNext_Click()
{
    QDateTime offered, installed;
    bool found = false;
    try {
        // The update database already in the program folder.
        found = QFileInfo::exists(programPath(update::kUpdateFileName));
        if (found) {
            refreshDates();
            offered = offeredDate();
            installed = installedDate();
        }
    } catch (...) {
        // A failure while reading the dates drops the update file's connection and stops here,
        // without asking the server.
        const dao::Error e = dao::trapped();
        releaseData5();
        seam().MsgBox(e.description, vbOKOnly);
        return;
    }
    if (found) {
        // Only a local file dated later than the installed data is offered; an older or equal one
        // falls through to the server check.
        if (update::isLater(offered, installed)) {
            const int answer = seam().MsgBox(
                QStringLiteral("An update file was found in the application directory.  Do you wish to use ") +
                    QStringLiteral("use this file for updating or continue with the download wizard? (Selecting "
                                   "'No' will continue online download process.)"),
                vbYesNo, QStringLiteral("KELVA Morvex Update"));
            if (answer == vbYes) {
                strDate = offered;
                strUpdTables = kUpdatedTables;
                showPreparation();
                Frame2->show();
                Command2->setEnabled(false);
                Command3(0)->setEnabled(false);
                Frame1->hide();
                DownloadUpdateFile();
                // After a successful apply the program has ended; after a failure the server check
                // still follows.
                if (programEnded())
                    return;
            } else {
                releaseData5();
            }
        }
    }
    serverCheck();
}

void frmDataUpdate2::serverCheck()
{
    releaseData5();
    // Only Data1 is opened for the installed date, since Data5 was just released.
    const update::CheckResult result = update::FtpUpdateCheck([this] {
        Data1.setConnect(QStringLiteral(";PWD=") + QString::fromUtf8(build::DbPassword) + QStringLiteral(";"));
        Data1.setDatabaseName(programPath(QStringLiteral("kelva.mdb")));
        Data1.setRecordSource(QStringLiteral("select dataupdate from parms_cl"));
        Data1.Refresh();
        return installedDate();
    });
    // Offered and UpToDate both keep the server's file name and date; NothingOffered and Failed
    // change no page.
    switch (result.outcome) {
    case update::CheckOutcome::Offered:
    case update::CheckOutcome::UpToDate:
        strDownLoadFileName = result.status.fileName;
        strDate = result.status.date;
        if (result.outcome == update::CheckOutcome::Offered)
            showOfferedPage();
        else
            showUpToDatePage();
        break;
    case update::CheckOutcome::NoConnection:
        showNoConnectionPage();
        seam().SetMousePointer(vbDefault);
        break;
    case update::CheckOutcome::NothingOffered:
    case update::CheckOutcome::Failed:
        break;
    }
}

void frmDataUpdate2::Command2_Click()
{
    Dia.DialogTitle = QStringLiteral("Select the update file.");
    Dia.Filter = QStringLiteral("Access (*.mdb)|*.mdb");
    Dia.FilterIndex = 1;
    Dia.FileName = QString();
    Dia.InitDir = g().ProgramFolder;
    Dia.Flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    // CancelError makes the dialog's Cancel raise errCancel, caught just below.
    Dia.CancelError = true;
    try {
        Dia.ShowOpen();
    } catch (const dao::Error& e) {  // narrow: the dialog's Cancel; every other failure is the click's own
        if (e.number != dao::errCancel)
            throw;
        return;
    }
    // The main database is refused by file name in any letter case, whatever folder it is in.
    if (QFileInfo(Dia.FileName).fileName().toUpper() == QLatin1String("KELVA.MDB")) {
        seam().MsgBox(QStringLiteral("You can not update from the KELVA Morvex(tm) main database."), vbOKOnly);
        return;
    }
    if (Dia.FileName.isEmpty())
        return;
    platform::setText(Text1, Dia.FileName);
    // The chosen path replaces the server's file name and enables Update.
    strDownLoadFileName = Dia.FileName;
    Command3(0)->setEnabled(true);
}

void frmDataUpdate2::takeChosenFile()
{
    const QString chosen = Text1->text();
    const QString target = programPath(update::kUpdateFileName);
    // With no usable choice nothing is copied, and the date check that follows reads whatever
    // update file the folder already holds.
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return;
    // Picking the update file already in the program folder needs no copy; canonical paths make
    // different spellings of it compare equal.
    if (QFileInfo::exists(target) && QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    releaseData5();
    const dao::Error notCopied(3024, QStringLiteral("Could not copy '%1' into the program folder.").arg(chosen));
    // The copy takes the update file's place only once it is whole: whatever befalls it, the old one stays.
    filegate::Writer staged(target, filegate::NewFile::KeptByTheProgram);
    {
        // Read through the one reader of chosen files: the program's own working files are refused unopened.
        QFile from(chosen);
        QFile to(staged.path());
        if (!filegate::openForReading(from) || !to.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw notCopied;
        // Part of an update file is none: the writer never gives it the update file's name.
        while (!from.atEnd()) {
            // Copies in blocks of 1 << 20 bytes (1 MiB); an empty read before the end or a short
            // write aborts the copy.
            const QByteArray block = from.read(1 << 20);
            if (block.isEmpty() || to.write(block) != block.size())
                throw notCopied;
        }
        if (!to.flush() || to.error() != QFileDevice::NoError)
            throw notCopied;
    }
    // The staged copy takes the update file's name only after every block was written and flushed.
    staged.commit();
}

void frmDataUpdate2::Command3_Click(int Index)
{
    try {
        // Both Exit buttons, indexes 1 and 2, unload the window.
        if (Index != 0) {
            Unload();
            seam().SetMousePointer(vbDefault);
            return;
        }
        update::UpdateConnection& c = update::connection();
        const bool chosenExists = !Text1->text().isEmpty() && QFileInfo::exists(Text1->text());
        if (c.NoInternet != -1) {
            // With internet, Update needs a server file name containing "kelvaupd04" or an
            // existing browsed file; otherwise it stops with a message.
            if (!strDownLoadFileName.contains(QLatin1String("kelvaupd04")) && !chosenExists) {
                seam().MsgBox(QStringLiteral("The file selected is not an update data file. Please select a valid "
                                             "update file"),
                              vbOKOnly, QStringLiteral("Data Update"));
                seam().SetMousePointer(vbDefault);
                return;
            }
            Command3(0)->setEnabled(false);
            seam().SetMousePointer(vbHourglass);
            Label3->hide();
            Label7->setText(QStringLiteral("Retrieving Data . ."));
            Label7->show();
            seam().DoEvents();
            releaseData5();
            // A failed download falls back to the no-connection page, where a file can be browsed
            // instead.
            if (!update::FtpUpdateDownload()) {
                showNoConnectionPage();
                seam().SetMousePointer(vbDefault);
                return;
            }
        } else {
            Text1->hide();
            takeChosenFile();
        }
        // Both routes end alike: the dates are read again from the file now in the program folder,
        // and the update is applied only when it is later.
        refreshDates();
        const QDateTime offered = offeredDate();
        if (update::isLater(offered, installedDate())) {
            strDate = offered;
            strUpdTables = kUpdatedTables;
            showPreparation();
            Command2->setEnabled(false);
            Command3(0)->setEnabled(false);
            DownloadUpdateFile();
        } else {
            releaseData5();
            showUpToDatePage();
            seam().SetMousePointer(vbDefault);
        }
    } catch (...) {
        const dao::Error e = dao::trapped();
        releaseData5();
        seam().SetMousePointer(vbDefault);
        // A non-empty strStepMessage replaces the error's own text with a general message about
        // the update tables.
        seam().MsgBox(update::connection().strStepMessage.isEmpty()
                          ? e.description
                          : QStringLiteral("An internal error has occured while opening the update tables."),
                      vbOKOnly);
    }
}

void frmDataUpdate2::DownloadUpdateFile()
{
    try {
        Command3(1)->setEnabled(false);
        Label5->hide();
        Label3->hide();
        Label7->setText(QStringLiteral("Loading. . ."));
        Label7->show();
        // The bar runs to 200; applyUpdate's steps move it through hooks.progress.
        ProgressBar1->setMaximum(200);
        ProgressBar1->setValue(1);
        ProgressBar1->show();
        seam().DoEvents();
        releaseData5();

        update::UpdateHooks hooks;
        hooks.progress = [this](int value) { ProgressBar1->setValue(value); };
        // While applying_ is set, Form_QueryUnload refuses to close the window; both the success
        // and the failure path clear it.
        applying_ = true;
        platform::InputBlock block;  // the program takes no input meanwhile
        // kelva.mdb is opened afresh for the apply, Data5 having just been released; a failure
        // rolls every step back, so the error leaves the main database as it was.
        update::applyUpdate(dao::OpenDatabase(programPath(QStringLiteral("kelva.mdb")), g().DbConnect),
                            programPath(update::kUpdateFileName), g().DbConnect, hooks, strDate, strUpdTables);
        applying_ = false;
    } catch (...) {
        const dao::Error e = dao::trapped();
        applying_ = false;
        seam().SetMousePointer(vbDefault);
        seam().MsgBox(e.description, vbOKOnly);
        return;
    }
    Label7->setText(QStringLiteral("COMPLETE"));
    seam().SetMousePointer(vbDefault);
    seam().MsgBox(QStringLiteral("Update Complete. ") + strUpdTables +
                      QStringLiteral(". The application will need to be restarted."),
                  vbOKOnly);
    // Success always ends the program after the message, which asks for a restart.
    EndProgram();
}

KELVA_FORM_NAME(frmDataUpdate2)

/*
 * Runs a CUPS scheduler of the tests' own in a temporary folder, with three queues whose jobs are
 * written as PDF files. get() starts it once per process and keeps it for every later call, and
 * whyNot() says what stopped the start. start() checks the tools, writes the configuration and the
 * printer descriptions, forks cupsd, points this process and the tools it runs at the server's
 * socket, and waits for lpstat to say the server is running. Tests read what was printed through
 * printed(), jobs() and lastJob(), and reset() waits for idle, removes the outputs and sets up
 * again any queue a test removed.
 */
#include "support/PrintServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <dlfcn.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

const QString PrintServer::kA4 = QStringLiteral("SheetA4");
const QString PrintServer::kLetter = QStringLiteral("SheetLetter");
const QString PrintServer::kRefusing = QStringLiteral("Refusing");

namespace {

// Also looks in the sbin folders, which a user's PATH need not name; empty where no folder has the
// tool, which start() takes as not installed.
QString cupsTool(const QString& name)
{
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// A printer description with four papers and sizes of the clerk's own ("Custom"); the queue's default paper is
// `paper`. PDF goes through unchanged, so the file a job leaves is the document as the program laid it out.
QByteArray printerDescription(const QByteArray& paper)
{
    // Each '@' marks a Default line, so all four defaults (page size, region, imageable area,
    // dimension) name the same paper; sizes are in points, A4 being 595 x 842.
    QByteArray ppd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "SHEET.PPD"
*Manufacturer: "Kelva Tests"
*Product: "(Sheet)"
*ModelName: "Sheet"
*ShortNickName: "Sheet"
*NickName: "Sheet"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 gziptoany"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: @
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize Legal/US Legal: "<</PageSize[612 1008]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: @
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion Legal/US Legal: "<</PageSize[612 1008]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: @
*ImageableArea Letter/US Letter: "18 18 594 774"
*ImageableArea Legal/US Legal: "18 18 594 990"
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea A5/A5: "18 18 402 577"
*DefaultPaperDimension: @
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension Legal/US Legal: "612 1008"
*PaperDimension A4/A4: "595 842"
*PaperDimension A5/A5: "420 595"
*VariablePaperSize: True
*MaxMediaWidth: "1296"
*MaxMediaHeight: "1296"
*HWMargins: 18 18 18 18
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 72 1296
*ParamCustomPageSize Height: 2 points 72 1296
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 3
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";
    // With "A4", every '@' is replaced, giving "*DefaultPageSize: A4" and so on.
    return ppd.replace('@', paper);
}

bool writeServerFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // A short write counts as a failure, as does a file that cannot be opened.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// The tool's exit code, or -1 where it did not end within 20 s or crashed; a tool not found gives
// an empty program, which cannot start, so -1 too. `output` takes standard output and errors
// merged.
int runCupsTool(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(cupsTool(program), args);
    if (!p.waitForFinished(20000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A queue as printers.conf and reset() set it up: its name, the paper of its description, and
// whether it takes jobs.
struct ServerQueue {
    QString name;
    QByteArray paper;
    bool accepting;
};

// The Letter queue is the server's default; the Refusing queue has Letter paper but takes no jobs.
const ServerQueue kServerQueues[] = {
    {PrintServer::kLetter, "Letter", true}, {PrintServer::kA4, "A4", true}, {PrintServer::kRefusing, "Letter", false}};

// Holds the server until static destruction, when its destructor stops cupsd.
std::unique_ptr<PrintServer>& theServer()
{
    static std::unique_ptr<PrintServer> server;
    return server;
}

// Empty until a start has failed.
QString& startFailure()
{
    static QString why;
    return why;
}

}  // namespace

PrintServer* PrintServer::get()
{
    // Only the first call tries; a failed start is not tried again, and later calls get null.
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<PrintServer> server(new PrintServer);
        if (server->start(startFailure()))
            theServer() = std::move(server);
    }
    return theServer().get();
}

QString PrintServer::whyNot()
{
    return startFailure();
}

bool PrintServer::start(QString& why)
{
    // Each tool is looked for before anything is written, so a missing one leaves no folder half
    // set up.
    for (const char* name : {"cupsd", "lpadmin", "lpstat", "ipptool", "pdfinfo"})
        if (cupsTool(QString::fromLatin1(name)).isEmpty()) {
            why = QStringLiteral("%1 is not installed (scripts/deps.sh installs it)").arg(QString::fromLatin1(name));
            return false;
        }
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/filter/gziptoany"))) {
        why = QStringLiteral("the CUPS filter gziptoany is not installed (scripts/deps.sh installs it)");
        return false;
    }
    if (!dir_.isValid()) {
        why = QStringLiteral("no temporary folder for the print server");
        return false;
    }
    const QDir root(dir_.path());
    // Started by root, the scheduler's filters run as its own user, who must reach the spooled files; started by
    // another user, they run as that user.
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"conf/ppd", "spool/tmp", "cache", "state", "log", "out"})
        root.mkpath(QString::fromLatin1(sub));
    const QString socket = root.filePath(QStringLiteral("cups.sock"));
    // The scheduler listens only on a socket in the folder, with no port, and asks for no
    // authentication.
    const QByteArray conf = "LogLevel warn\nListen " + QFile::encodeName(socket) +
                            "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const auto at = [&](const char* sub) { return QFile::encodeName(root.filePath(QString::fromLatin1(sub))); };
    // FileDevice Yes lets the queues use file: device URIs, which their outputs need; every root
    // and log lies inside the temporary folder.
    const QByteArray files = "FileDevice Yes\nServerRoot " + at("conf") + "\nRequestRoot " + at("spool") +
                             "\nTempDir " + at("spool/tmp") + "\nCacheDir " + at("cache") + "\nStateDir " +
                             at("state") + "\nAccessLog " + at("log/access_log") + "\nErrorLog " + at("log/error_log") +
                             "\nPageLog " + at("log/page_log") + "\n";
    QByteArray printers;
    for (const ServerQueue& q : kServerQueues) {
        // The Letter queue is written as the default printer.
        const QByteArray tag = q.name == kLetter ? "DefaultPrinter" : "Printer";
        printers += "<" + tag + " " + q.name.toLatin1() + ">\nInfo " + q.name.toLatin1() +
                    "\nDeviceURI file:" + QFile::encodeName(outputOf(q.name)) + "\nState Idle\nAccepting " +
                    (q.accepting ? "Yes" : "No") + "\nShared No\nJobSheets none none\n</" + tag + ">\n";
        if (!writeServerFile(root.filePath(QStringLiteral("conf/ppd/%1.ppd").arg(q.name)),
                             printerDescription(q.paper))) {
            why = QStringLiteral("the print server's queues could not be written");
            return false;
        }
    }
    if (!writeServerFile(root.filePath(QStringLiteral("conf/cupsd.conf")), conf) ||
        !writeServerFile(root.filePath(QStringLiteral("conf/cups-files.conf")), files) ||
        !writeServerFile(root.filePath(QStringLiteral("conf/printers.conf")), printers)) {
        why = QStringLiteral("the print server's configuration could not be written");
        return false;
    }

    const QByteArray program = QFile::encodeName(cupsTool(QStringLiteral("cupsd")));
    const QByteArray confArg = QFile::encodeName(root.filePath(QStringLiteral("conf/cupsd.conf")));
    const QByteArray filesArg = QFile::encodeName(root.filePath(QStringLiteral("conf/cups-files.conf")));
    // -f keeps cupsd in the foreground, so the forked process is the scheduler itself, which
    // stop() can signal and wait for; -c and -s name the two files written above.
    char* const argv[] = {const_cast<char*>(program.constData()),
                          const_cast<char*>("-f"),
                          const_cast<char*>("-c"),
                          const_cast<char*>(confArg.constData()),
                          const_cast<char*>("-s"),
                          const_cast<char*>(filesArg.constData()),
                          nullptr};
    // Taken before the fork, so the child can tell whether the test process ended before the death
    // signal was set.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server ends with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Where the parent ended before the prctl, no signal would ever come; the child then has
        // another parent and ends.
        if (getppid() != parent)
            _exit(1);
        execv(argv[0], argv);
        // Reached only where execv fails.
        _exit(127);
    }
    if (pid_ < 0) {
        // Zero, so stop() has nothing to kill.
        pid_ = 0;
        why = QStringLiteral("the print server could not be started");
        return false;
    }
    // From here on every request of this process, and of the tools it runs, goes to this server.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    // Where libcups.so.2 can be loaded into this process, cupsSetServer points it at the socket as
    // well; where it cannot, the variable alone does it.
    if (void* cups = dlopen("libcups.so.2", RTLD_LAZY)) {
        if (auto setServer = reinterpret_cast<void (*)(const char*)>(dlsym(cups, "cupsSetServer")))
            setServer(QFile::encodeName(socket).constData());
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 20 s: ready once the socket exists and lpstat -r says the
    // scheduler is running; a scheduler that ended is reaped with WNOHANG and its error log given
    // as the reason.
    while (waited.elapsed() < 20000) {
        QString out;
        if (QFileInfo::exists(socket) && runCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) == 0 &&
            out.contains(QLatin1String("is running")))
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            QFile log(root.filePath(QStringLiteral("log/error_log")));
            log.open(QIODevice::ReadOnly);
            why = QStringLiteral("the print server ended at its start: ") + QString::fromLocal8Bit(log.readAll());
            return false;
        }
        QThread::msleep(20);
    }
    // Still running but silent: stop() ends it so no scheduler is left behind.
    why = QStringLiteral("the print server did not answer");
    stop();
    return false;
}

void PrintServer::stop()
{
    // Zero when never started, already stopped or ended at start; otherwise SIGTERM, then waits to
    // reap it.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
}

PrintServer::~PrintServer()
{
    stop();
}

QString PrintServer::outputOf(const QString& queue) const
{
    // For "SheetA4": out/SheetA4.pdf in the server's folder, the file its device URI writes.
    return QDir(dir_.path()).filePath(QStringLiteral("out/%1.pdf").arg(queue));
}

void PrintServer::waitIdle() const
{
    QElapsedTimer waited;
    waited.start();
    // Stays "-" in the failure words where lpstat never finished in time; otherwise it holds
    // lpstat's last answer.
    QString out = QStringLiteral("-");
    while (waited.elapsed() < 20000) {
        if (runCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &out) == 0 && out.trimmed().isEmpty())
            return;
        QThread::msleep(20);
    }
    // Not fatal: the test goes on, and the jobs left are named.
    ADD_FAILURE() << "the print server still has jobs to do: " << out.toStdString();
}

void PrintServer::reset()
{
    // Waits first, so no job writes an output after it is removed.
    waitIdle();
    QString listed;
    runCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-p")}, &listed);
    for (const ServerQueue& q : kServerQueues) {
        QFile::remove(outputOf(q.name));
        // The trailing space keeps one queue name from matching a longer one that begins with it.
        if (listed.contains(
                QRegularExpression(QStringLiteral("^printer %1 ").arg(q.name), QRegularExpression::MultilineOption)))
            continue;
        // A fresh description file in the folder's root, since a removed queue's own may be gone.
        const QString ppd = QDir(dir_.path()).filePath(QStringLiteral("ppd-%1.ppd").arg(q.name));
        writeServerFile(ppd, printerDescription(q.paper));
        QStringList args = {QStringLiteral("-p"), q.name,
                            QStringLiteral("-v"), QStringLiteral("file:") + outputOf(q.name),
                            QStringLiteral("-P"), ppd};
        // -E only for queues that take jobs, as in printers.conf.
        if (q.accepting)
            args << QStringLiteral("-E");
        EXPECT_EQ(runCupsTool(QStringLiteral("lpadmin"), args), 0)
            << "queue " << q.name.toStdString() << " not set up again";
        // Made the default again, as printers.conf has it.
        if (q.name == kLetter)
            runCupsTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), q.name});
    }
}

bool PrintServer::removeQueue(const QString& queue)
{
    return runCupsTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}) == 0;
}

bool PrintServer::removeEveryQueue()
{
    // removeQueue comes before &&, so every queue is tried even after one fails.
    bool removed = true;
    for (const ServerQueue& q : kServerQueues)
        removed = removeQueue(q.name) && removed;
    return removed;
}

QString PrintServer::printed(const QString& queue) const
{
    // Waits for idle so the file is whole; a missing file has size 0, so missing and empty both
    // give an empty string.
    waitIdle();
    const QString file = outputOf(queue);
    return QFileInfo(file).size() > 0 ? file : QString();
}

QStringList PrintServer::jobs(const QString& queue) const
{
    QString listed;
    // -W all lists completed jobs too; each line starts with the job's name, as "SheetA4-12".
    EXPECT_EQ(runCupsTool(QStringLiteral("lpstat"),
                          {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue}, &listed),
              0)
        << listed.toStdString();
    return listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList PrintServer::lastJob(const QString& queue) const
{
    // From "SheetA4-12 user 1024 ...": the part before the first blank is "SheetA4-12", after its
    // last '-' is "12"; the highest number wins, and 0 means no job, since toInt gives 0 where
    // there is no number.
    int last = 0;
    for (const QString& line : jobs(queue)) {
        const QString job = line.section(QLatin1Char(' '), 0, 0);
        last = qMax(last, job.section(QLatin1Char('-'), -1).toInt());
    }
    if (last == 0)
        return {};
    // An ipptool test file asking for every attribute of one job; ipptool fills $uri and $user.
    const QString request = QDir(dir_.path()).filePath(QStringLiteral("job.test"));
    writeServerFile(request,
                    "{\n  OPERATION Get-Job-Attributes\n  GROUP operation-attributes-tag\n"
                    "  ATTR charset attributes-charset utf-8\n"
                    "  ATTR naturalLanguage attributes-natural-language en\n"
                    "  ATTR uri job-uri $uri\n  ATTR name requesting-user-name $user\n"
                    "  ATTR keyword requested-attributes all\n}\n");
    const QString socket = QDir(dir_.path()).filePath(QStringLiteral("cups.sock"));
    const QString uri = QStringLiteral("ipp://") + QString::fromLatin1(QUrl::toPercentEncoding(socket)) +
                        QStringLiteral("/jobs/") + QString::number(last);
    QString said;
    EXPECT_EQ(runCupsTool(QStringLiteral("ipptool"), {QStringLiteral("-tv"), uri, request}, &said), 0)
        << said.toStdString();
    // The answer's attributes follow its status.
    QStringList attributes;
    bool answer = false;
    // With -v, lines before "status-code =" echo the request; after it, lines such as "job-state
    // (enum) = completed" are the answer's attributes.
    for (const QString& line : said.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("status-code =")))
            answer = true;
        else if (answer && line.contains(QLatin1String(") = ")))
            attributes << line.trimmed();
    }
    return attributes;
}

// The first page's size in points from pdfinfo, "595 x 842 pts" giving 595 by 842; an empty size
// where pdfinfo shows none.
QSizeF pdfPageSize(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                                         QRegularExpression::MultilineOption)
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

void PrintServerTest::SetUp()
{
    REQUIRE_PRINT_SERVER(server);
}

void PrintServerTest::TearDown()
{
    // Null where the test was skipped; otherwise the next test finds all three queues and no
    // outputs.
    if (server)
        server->reset();
}

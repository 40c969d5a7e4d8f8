#include "support/SeamTest.h"

#include "platform/dao/Database.h"
#include "platform/forms/guarded.h"
#include "support/MemoryLimit.h"
#include "support/OtherUser.h"
#include "support/StandardError.h"
#include "SourceScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QEvent>
#include <QTemporaryDir>
#include <new>
#include <sqlite3.h>
#include <stdexcept>

using namespace platform;

namespace {

using SkipStepTest = SeamTest;

// A failing step of the data layer is skipped and the next one runs, and so is one that found no memory (the
// clean-up of a failure path, say, which must not end the program the failure was told in); a fault of the
// program is not a step to skip: it reaches the run-time error text.
TEST_F(SkipStepTest, ADataFailureOrAShortageIsSkippedAndAProgrammingFaultStillReachesTheRuntimeError)
{
    QStringList ran;
    guarded([&] {
        EXPECT_TRUE(resumeNext([&] { ran << "first"; }));
        EXPECT_FALSE(resumeNext([&] {
            throw dao::Error(3021, QStringLiteral("No current record."));
            ran << "not reached";
        }));
        EXPECT_FALSE(resumeNext([&] {
            throw std::bad_alloc();
            ran << "not reached";
        }));
        ran << "after";
    });
    EXPECT_EQ(ran, QStringList({"first", "after"}));
    EXPECT_TRUE(seam.messages().isEmpty());

    seam.expectMsgBox(QStringLiteral("Run-time error '5':\r\n\r\nInvalid procedure call or argument"), vbOKOnly);
    guarded([&] {
        resumeNext([] { throw std::out_of_range("vector::at"); });
        ran << "not reached";
    });
    EXPECT_EQ(ran.size(), 2);
}

// What an event procedure did not trap is told as the run-time error the clerk knows: a shortage of memory is 7
// "Out of memory" wherever it came from (the C++ library, the database engine), any other fault 5 "Invalid
// procedure call or argument", never the text of a C++ exception, which goes to the standard error alone; after
// it the program's handler runs as after any run-time error.
TEST_F(SkipStepTest, AFailureNobodyTrappedIsToldByItsRuntimeErrorAndEndsThere)
{
    QTemporaryDir folder;
    dao::Database db = dao::CreateDatabase(QDir(folder.path()).filePath(QStringLiteral("t.mdb")));
    const struct {
        const char* name;
        std::function<void()> fails;
        const char* told;
    } cases[] = {
        {"NoMemoryForABlock", [] { throw std::bad_alloc(); }, "Run-time error '7':\r\n\r\nOut of memory"},
        {"NoMemoryForAnArray", [] { throw std::bad_array_new_length(); }, "Run-time error '7':\r\n\r\nOut of memory"},
        {"NoMemoryForTheDatabaseEngine",
         [&] {
             const sqlite3_int64 was = sqlite3_hard_heap_limit64(-1);
             sqlite3_hard_heap_limit64(sqlite3_memory_used() + (sqlite3_int64(1) << 20));
             try {
                 db.scalar("SELECT length(randomblob(16000000))");
             } catch (...) {
                 sqlite3_hard_heap_limit64(was);
                 throw;
             }
             sqlite3_hard_heap_limit64(was);
         },
         "Run-time error '7':\r\n\r\nOut of memory"},
        {"DataLayer", [] { throw dao::Error(3021, QStringLiteral("No current record.")); },
         "Run-time error '3021':\r\n\r\nNo current record."},
        {"OtherFault", [] { throw std::out_of_range("vector::at"); },
         "Run-time error '5':\r\n\r\nInvalid procedure call or argument"},
        {"NoCxxException", [] { throw 42; }, "Run-time error '5':\r\n\r\nInvalid procedure call or argument"},
    };
    // An event procedure, and an event whose handling fails outside every procedure (a paint, a window being
    // made), delivered as the program's application delivers events.
    class FailingObject : public QObject {
    public:
        std::function<void()> fails;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            fails();
            return true;
        }
    };
    const std::pair<const char*, std::function<void(const std::function<void()>&)>> routes[] = {
        {"EventProcedure", [](const std::function<void()>& fn) { guarded(fn); }},
        {"EventDelivered",
         [](const std::function<void()>& fn) {
             FailingObject object;
             object.fails = fn;
             QEvent event(QEvent::User);
             tellUnhandled([&] { return QCoreApplication::sendEvent(&object, &event); });
         }},
    };
    int ended = 0;
    setUnhandledErrorHandler([&] { ++ended; });
    for (const auto& [route, run] : routes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(route) + " " + c.name);
            const int before = ended;
            seam.expectMsgBox(QString::fromLatin1(c.told), vbOKOnly);
            bool after = false;
            StandardError err;
            run([&] {
                c.fails();
                after = true;
            });
            const QByteArray written = err.written();
            EXPECT_FALSE(after);
            EXPECT_EQ(ended, before + 1);
            EXPECT_EQ(written.contains("vector::at"), std::string(c.name) == "OtherFault") << written.toStdString();
        }
    setUnhandledErrorHandler({});
}

// Where no box can say the error (no memory left for one), it is written to the standard error before the
// program's handler ends the run: the clerk's run never ends with nothing said anywhere.
TEST_F(SkipStepTest, AnErrorNoBoxCanShowIsWrittenToTheStandardErrorBeforeTheEnd)
{
    class NoBoxSeam : public ScriptedSeam {
    public:
        int ShowMsgBox(const QString&, int, const QString&) override { throw std::bad_alloc(); }
    } noBox;
    Seam* const previous = setSeam(&noBox);
    QByteArray whenEnded;
    StandardError err;
    setUnhandledErrorHandler([&] {
        std::fflush(stderr);
        whenEnded = "ended";
    });
    guarded([] { throw std::bad_alloc(); });
    const QByteArray written = err.written();
    setUnhandledErrorHandler({});
    setSeam(previous);
    EXPECT_EQ(whenEnded, "ended");
    EXPECT_TRUE(written.contains("Run-time error '7':\nOut of memory")) << written.toStdString();
}

// The application's delivery of an event whose handling fails, with no memory left and the shortage met at each of
// the small allocations of the telling in turn (its box, its text, the program's end that follows it): nothing
// leaves the delivery, which the toolkit called, and the error is said in its box or on the standard error.
TEST_F(SkipStepTest, AnEventWhoseHandlingFailsWithNoMemoryLeftLetsNothingOutOfItsDelivery)
{
    SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS();
    class Failing : public QObject {
    public:
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            const std::vector<char> table(std::size_t(1) << 30);
            return !table.empty();
        }
    };
    QMap<QString, QStringList> outcomes;
    for (int blocks = 0; blocks <= 160; blocks += 2) {
        const QString outcome = inChild([&] {
            Failing object;
            QEvent event(QEvent::User);
            // The program's end needs memory of its own.
            setUnhandledErrorHandler([] {
                const std::vector<char> closing(std::size_t(1) << 20);
                (void)closing;
            });
            seam.declineEveryMsgBox();
            StandardError err;
            bool delivered = false;
            {
                const NoMemoryLeft left(blocks);
                delivered = tellUnhandled([&] { return QCoreApplication::sendEvent(&object, &event); });
            }
            const QByteArray written = err.written();
            if (!delivered)
                return QStringLiteral("the delivery said it was not handled");
            if (seam.messages() == QStringList{QStringLiteral("Run-time error '7':\r\n\r\nOut of memory")})
                return QStringLiteral("told in its box");
            if (written.contains("Run-time error '7':"))
                return QStringLiteral("written on the standard error");
            return QStringLiteral("not told: ") + seam.messages().join(QLatin1Char('|'));
        });
        outcomes[outcome] << QString::number(blocks);
    }
    QStringList lines;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        lines << it.key() + QStringLiteral(" (at ") + it.value().join(QLatin1Char(',')) + QStringLiteral(" blocks)");
    for (const QString& told : outcomes.keys())
        EXPECT_TRUE(told == QLatin1String("told in its box") || told == QLatin1String("written on the standard error"))
            << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outcomes.contains(QStringLiteral("written on the standard error")))
        << lines.join(QLatin1Char('\n')).toStdString();
}

// Every handler of the program takes what it caught through the one reading (dao::trapped) or passes it on: a
// catch that names a kind of failure lets every other kind pass it, and says why on its own line
// ("// narrow: ..."). An error made from SQLite's own text comes from the data layer, which reads a memory
// shortage as one (dao::engineError): no other part of the program words one.
TEST(CatchSites, EveryCatchOfOneKindSaysWhyAndOnlyTheDataLayerReadsSqlitesText)
{
    const QString root = QStringLiteral(KELVA_SOURCE_DIR "/src");
    const QRegularExpression clause(QStringLiteral(R"(\bcatch\s*\(([^)]*)\))"));
    const QRegularExpression engineText(QStringLiteral(R"(\bsqlite3_err(msg|str)\s*\()"));
    QStringList unexplained;
    QStringList engineTexts;
    int sites = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QString where = path.mid(root.size() + 1);
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
            for (auto m = clause.globalMatch(code); m.hasNext();) {
                ++sites;
                if (m.next().captured(1).trimmed() != QLatin1String("...") &&
                    !lines[i].contains(QLatin1String("// narrow: ")))
                    unexplained << QStringLiteral("%1:%2: %3").arg(where).arg(i + 1).arg(lines[i].trimmed());
            }
            if (engineText.match(code).hasMatch() && !where.startsWith(QLatin1String("platform/dao/")))
                engineTexts << QStringLiteral("%1:%2").arg(where).arg(i + 1);
        }
    }
    EXPECT_GT(sites, 100);
    EXPECT_EQ(unexplained.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(engineTexts.join(QLatin1Char('\n')).toStdString(), "");
}

// No destructor and no scope guard of the program lets a failure out: each may run while another failure is
// handled (a second one leaving it ends the program at once), and a destructor that throws ends it anyway. Each
// one that calls more than the system's C functions, the database engine's and the program's own functions
// declared noexcept runs its work through cleanUp or a try that takes every failure. Found by reading the
// sources, every destructor and every qScopeGuard, the data layer's handles too.
TEST(CleanupSites, NoDestructorOrScopeGuardLetsAFailureOut)
{
    using namespace sourcescan;
    const std::vector<Source> sources = programSources();
    const QSet<QString> noexceptNames = sourcescan::noexceptNames(sources);
    const QRegularExpression cleanupStart(QStringLiteral(R"(~\w+\s*\(\s*\)\s*(?:override\s*|final\s*|noexcept\s*)*\{|)"
                                                         R"(\bqScopeGuard\s*\(\s*\[[^\]]*\]\s*(?:\(\s*\)\s*)?\{)"));
    const QRegularExpression call(QStringLiteral(R"((::)?\b([A-Za-z_]\w*)\s*\()"));
    const QRegularExpression takesEverything(QStringLiteral(R"(\bcatch\s*\(\s*\.\.\.\s*\)|\bcleanUp\s*\()"));
    QStringList unsafe;
    int sites = 0;
    for (const Source& s : sources) {
        for (auto m = cleanupStart.globalMatch(s.code); m.hasNext();) {
            const QRegularExpressionMatch start = m.next();
            const QString body = block(s.code, start.capturedEnd() - 1);
            ++sites;
            if (takesEverything.match(body).hasMatch())
                continue;
            QStringList calls;
            for (auto c = call.globalMatch(body); c.hasNext();) {
                const QRegularExpressionMatch named = c.next();
                const QString name = named.captured(2);
                const qsizetype at = named.capturedStart();
                const bool systemCall =
                    !named.captured(1).isEmpty() &&
                    (at == 0 || !(body[at - 1].isLetterOrNumber() || body[at - 1] == QLatin1Char('_')));
                if (notCalls().contains(name) || systemCall || name.startsWith(QLatin1String("sqlite3_")) ||
                    name.startsWith(QLatin1String("curl_")) || noexceptNames.contains(name))
                    continue;
                calls << name;
            }
            if (!calls.isEmpty()) {
                const int line = int(s.code.left(start.capturedStart()).count(QLatin1Char('\n'))) + 1;
                unsafe << QStringLiteral("%1:%2: %3").arg(s.where).arg(line).arg(calls.join(QStringLiteral(", ")));
            }
        }
    }
    EXPECT_GT(sites, 30);
    EXPECT_EQ(unsafe.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace

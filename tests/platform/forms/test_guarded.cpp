#include "support/SeamTest.h"

#include "platform/dao/Database.h"
#include "platform/forms/guarded.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <new>
#include <sqlite3.h>
#include <stdexcept>

using namespace platform;

namespace {

using SkipStepTest = SeamTest;

// A failing step of the data layer is skipped and the next one runs; any other fault is not a step to skip:
// it reaches the run-time error text.
TEST_F(SkipStepTest, ADataFailureIsSkippedAndAProgrammingFaultStillReachesTheRuntimeError)
{
    QStringList ran;
    guarded([&] {
        EXPECT_TRUE(resumeNext([&] { ran << "first"; }));
        EXPECT_FALSE(resumeNext([&] {
            throw dao::Error(3021, QStringLiteral("No current record."));
            ran << "not reached";
        }));
        ran << "after";
    });
    EXPECT_EQ(ran, QStringList({"first", "after"}));
    EXPECT_TRUE(seam.messages().isEmpty());

    seam.expectMsgBox(QStringLiteral("Run-time error '5':\r\n\r\nvector::at"), vbOKOnly);
    guarded([&] {
        resumeNext([] { throw std::out_of_range("vector::at"); });
        ran << "not reached";
    });
    EXPECT_EQ(ran.size(), 2);
}

// What an event procedure did not trap is told as the run-time error the clerk knows: a shortage of memory is 7
// "Out of memory" wherever it came from (the C++ library, the database engine), never the name of a C++
// exception; after it the program's handler runs as after any run-time error.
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
        {"OtherFault", [] { throw std::out_of_range("vector::at"); }, "Run-time error '5':\r\n\r\nvector::at"},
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
            run([&] {
                c.fails();
                after = true;
            });
            EXPECT_FALSE(after);
            EXPECT_EQ(ended, before + 1);
        }
    setUnhandledErrorHandler({});
}

}  // namespace

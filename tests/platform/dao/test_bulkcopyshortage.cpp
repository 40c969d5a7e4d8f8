#include "platform/dao/Database.h"
#include "platform/dao/Error.h"
#include "platform/dao/Transaction.h"

#include "support/OtherUser.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <sqlite3.h>

// Allocations that fail from the n-th on: the program's own (operator new, which the containers of the standard
// library take too) and the database engine's. Unarmed, every allocation is made as usual.
namespace failing {

std::atomic<long long> left{-1};   // allocations that still succeed; -1: no limit
std::atomic<bool> onlyOne{false};  // only the one allocation fails, the ones after it succeed again

bool take()
{
    long long n = left.load(std::memory_order_relaxed);
    while (n >= 0) {
        if (n == 0) {
            if (onlyOne)
                left = -1;
            return false;
        }
        if (left.compare_exchange_weak(n, n - 1, std::memory_order_relaxed))
            return true;
    }
    return true;
}

void* allocate(std::size_t size)
{
    if (!take())
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

sqlite3_mem_methods engine{};

void* engineMalloc(int size)
{
    return take() ? engine.xMalloc(size) : nullptr;
}

void* engineRealloc(void* p, int size)
{
    return take() ? engine.xRealloc(p, size) : nullptr;
}

// The engine's allocations go through take() from now on (in a child process of the test's: the engine is set up
// again for it).
bool routeEngine()
{
    if (sqlite3_initialize() != SQLITE_OK || sqlite3_shutdown() != SQLITE_OK ||
        sqlite3_config(SQLITE_CONFIG_GETMALLOC, &engine) != SQLITE_OK)
        return false;
    sqlite3_mem_methods routed = engine;
    routed.xMalloc = engineMalloc;
    routed.xRealloc = engineRealloc;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &routed) == SQLITE_OK && sqlite3_initialize() == SQLITE_OK;
}

// From the n-th allocation on, while the object lives, every one fails (or only the n-th).
class FromNth {
public:
    explicit FromNth(long long n, bool onlyThat = false)
    {
        onlyOne = onlyThat;
        left = n;
    }
    ~FromNth() { left = -1; }
    FromNth(const FromNth&) = delete;
    FromNth& operator=(const FromNth&) = delete;
};

}  // namespace failing

void* operator new(std::size_t size)
{
    return failing::allocate(size);
}

void* operator new[](std::size_t size)
{
    return failing::allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return failing::take() ? std::malloc(size ? size : 1) : nullptr;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return failing::take() ? std::malloc(size ? size : 1) : nullptr;
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

// A step that writes a table with column rules, and the tables it writes, as they are before each try.
struct Step {
    const char* name;
    int refusal;  // the error the step ends with when nothing fails (0: none)
    std::function<void(dao::Database&)> run;
    // Only the n-th allocation fails: the engine may end the transaction that the step runs in, and the next
    // statement would find memory again. Tried up to the allocations of a run that nothing fails.
    bool onlyOne = false;
};

// What the connection is after a try that failed: whole ("whole"), or what is wrong with it.
QString stateAfter(dao::Database& db, const QStringList& tables)
{
    QStringList wrong;
    if (db.transactionDepth() != 0)
        wrong << QStringLiteral("%1 transaction(s) open").arg(db.transactionDepth());
    if (!sqlite3_get_autocommit(db.handle()))
        wrong << QStringLiteral("the engine inside a transaction");
    for (const QString& table : tables) {
        if (!db.hasTable(table))
            continue;
        try {
            db.Execute(QStringLiteral("INSERT INTO %1 (T) VALUES ('eleven char')").arg(dao::quoteIdentifier(table)));
            wrong << table + QStringLiteral(": an over-long text stored");
        } catch (const dao::Error& e) {
            if (e.number != dao::errFieldTooSmall)
                wrong << table +
                             QStringLiteral(": the over-long text refused with %1 %2").arg(e.number).arg(e.description);
        }
    }
    return wrong.isEmpty() ? QStringLiteral("whole") : wrong.join(QStringLiteral(", "));
}

// The failure points tried: every one up to kEveryUpTo (where a step begins its transaction and drops the rules),
// then every kStride-th (a statement's preparation alone takes more allocations than that), so that the sweep
// stays short; every kStrideOfOne-th where only one allocation fails.
constexpr long long kEveryUpTo = 64;
constexpr long long kStride = 17;
constexpr long long kStrideOfOne = 5;  // where the engine ends the transaction: a few of the copy's points

// Each step tried with allocations failing from the n-th on, for n from 0 up until a try goes through: after
// every failure the connection is as it was before the step (no transaction open, the program's count and the
// engine's agreeing, the rules of every table in force) and the step's table holds what it held. Says what was
// not so, empty when all was.
QString sweep(const QString& folder)
{
    if (!failing::routeEngine())
        return QStringLiteral("the engine's allocations cannot be routed");
    dao::Database db = dao::CreateDatabase(folder + QStringLiteral("/copy.mdb"));
    db.Execute("PRAGMA synchronous = OFF");  // the tries commit often; the file needs no care
    for (const char* name : {"C", "S", "R"})
        db.CreateTable(
            {QString::fromLatin1(name),
             {{"T", dao::FieldType::Text, 10}, {"I", dao::FieldType::Long, 0}, {"Y", dao::FieldType::YesNo, 0}},
             {}});
    // S's rows keep C's rules once mended (a fraction in a Long column, a yes other than -1); R's last row breaks
    // them.
    db.Execute("DROP TRIGGER kelva_rules_S_bi");
    db.Execute("DROP TRIGGER kelva_rules_S_ai");
    db.Execute("DROP TRIGGER kelva_rules_R_bi");
    db.Execute("INSERT INTO S VALUES ('one', 1.5, 1), ('two', 2, 0), ('three', NULL, -1)");
    db.Execute("INSERT INTO R VALUES ('one', 1, 0), ('far too long', 2, 0)");
    const auto copyInATransaction = [](dao::Database& d) {
        dao::Transaction t(d);
        d.Execute("INSERT INTO C (T) VALUES ('first')");
        d.Execute("DELETE FROM C");
        d.CopyRows("C", "S");
        t.Commit();
    };
    const std::vector<Step> steps = {
        {"CopyRows", 0, [](dao::Database& d) { d.CopyRows("C", "S"); }},
        {"CopyRows refused", dao::errFieldTooSmall, [](dao::Database& d) { d.CopyRows("C", "R"); }},
        {"CopySelectedRows", 0,
         [](dao::Database& d) { d.CopySelectedRows("C", "SELECT T, I, Y FROM S WHERE I IS NOT ? ORDER BY T", {7}); }},
        {"CopySelectedRows of new values", 0,
         [](dao::Database& d) { d.CopySelectedRows("C", "SELECT T, I, Y FROM S ORDER BY T", {}, "S"); }},
        {"CopyRows in a transaction", 0, copyInATransaction},
        {"CopyRows in a transaction, one allocation failing", 0, copyInATransaction, true},
        {"a column added", 0, [](dao::Database& d) { d.Execute("ALTER TABLE C ADD COLUMN X TEXT(5)"); }},
        {"a table made", 0,
         [](dao::Database& d) {
             d.CreateTable({"N", {{"T", dao::FieldType::Text, 10}}, {}});
         }},
        {"the rules made again", 0, [](dao::Database& d) { d.ApplyColumnRules("C"); }},
    };
    QStringList wrong;
    for (const Step& step : steps) {
        QMap<QString, QList<long long>> outcomes;  // what a failed try left -> its n
        long long failures = 0;
        bool through = false;
        long long upTo = 20000;
        if (step.onlyOne) {
            constexpr long long kPlenty = 1LL << 40;
            {
                const failing::FromNth none(kPlenty);
                step.run(db);
                upTo = kPlenty - failing::left;
            }
            db.Execute("DELETE FROM C");
        }
        for (long long n = 0; n < upTo && (step.onlyOne || !through); n += n < kEveryUpTo ? 1
                                                                           : step.onlyOne ? kStrideOfOne
                                                                                          : kStride) {
            if (db.scalar("SELECT count(*) FROM C").toLongLong() != 0)
                db.Execute("DELETE FROM C");
            QString error;
            try {
                const failing::FromNth shortage(n, step.onlyOne);
                step.run(db);
                through = true;
            } catch (const dao::Error& e) {
                error = QString::number(e.number);
                through = e.number == step.refusal;
            } catch (const std::bad_alloc&) {
                error = QStringLiteral("bad_alloc");
            }
            if (through && !step.onlyOne)
                break;
            if (through) {
                through = false;
                continue;
            }
            ++failures;
            // The connection's first use after the failure: a rollback the engine could not make in the step is
            // made here, before anything else is read or written.
            const bool written = db.scalar("SELECT count(*) FROM C").toLongLong() != 0;
            QString state = stateAfter(db, {QStringLiteral("C"), QStringLiteral("N")});
            if (written)
                state += QStringLiteral(", C written");
            if (db.hasTable("N") && db.tableDef("N").fields.size() != 1)
                state += QStringLiteral(", N half made");
            if (state == QLatin1String("whole"))
                continue;
            outcomes[error + QStringLiteral(": ") + state] << n;
            db.Close();  // starts again from what the file holds
            db = dao::OpenDatabase(folder + QStringLiteral("/copy.mdb"));
            db.Execute("PRAGMA synchronous = OFF");
        }
        if (!through && !step.onlyOne)
            wrong << QStringLiteral("%1: never through").arg(step.name);
        if (failures == 0)
            wrong << QStringLiteral("%1: no try failed").arg(step.name);
        for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
            QStringList at;
            for (long long n : it.value().mid(0, 5))
                at << QString::number(n);
            wrong << QStringLiteral("%1: %2 (%3 tries, from n = %4)")
                         .arg(step.name, it.key())
                         .arg(it.value().size())
                         .arg(at.join(','));
        }
        if (db.hasTable("N"))
            db.Execute("DROP TABLE N");
        if (db.tableDef("C").fields.size() != 3)
            db.Execute("ALTER TABLE C DROP COLUMN X");
    }
    return wrong.join(QLatin1Char('\n'));
}

TEST(BulkCopyShortage, EveryFailureLeavesTheConnectionWholeWithItsRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(inChild([&] { return sweep(dir.path()); }).toStdString(), "");
}

}  // namespace

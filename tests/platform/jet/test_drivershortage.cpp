#include "platform/dao/Database.h"
#include "platform/dao/Error.h"
#include "platform/jet/DriverTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The database engine with `room` bytes more than it holds now, while the object lives.
class EngineMemoryLimit {
public:
    explicit EngineMemoryLimit(sqlite3_int64 room) : was_(sqlite3_hard_heap_limit64(-1))
    {
        sqlite3_hard_heap_limit64(sqlite3_memory_used() + room);
    }
    ~EngineMemoryLimit() { sqlite3_hard_heap_limit64(was_); }
    EngineMemoryLimit(const EngineMemoryLimit&) = delete;
    EngineMemoryLimit& operator=(const EngineMemoryLimit&) = delete;

private:
    sqlite3_int64 was_;
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A comma-delimited file read, and written back, with too little memory for the database engine that holds its
// rows: every failure is the shortage, 7 "Out of memory" (never the engine's own "out of memory" under another
// number), and a file written back is whole or not written at all (a row the engine could not give back is no
// end of the rows).
TEST(DriverShortage, ACommaDelimitedFileWithTooLittleMemoryIsThatShortageAndNeverWrittenShort)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fees.csv"));
    QByteArray csv = "CODE,NAME,FEE\r\n";
    for (int i = 0; i < 3000; ++i)
        csv += QByteArray::number(10000 + i) + ",\"code number " + QByteArray::number(i) + " of the fees\"," +
               QByteArray::number(i % 97) + ".5\r\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
    }
    const struct {
        const char* name;
        std::function<void(sqlite3_int64 room)> run;
    } steps[] = {
        {"Read",
         [&](sqlite3_int64 room) {
             const EngineMemoryLimit limit(room);
             jet::DriverTable::open(jet::Driver::Text, dir.path(), QStringLiteral("fees#csv"));
         }},
        {"WrittenBack",
         [&](sqlite3_int64 room) {
             const auto table = jet::DriverTable::open(jet::Driver::Text, dir.path(), QStringLiteral("fees#csv"));
             table->database().Execute(QStringLiteral("UPDATE %1 SET FEE = FEE + 1 WHERE CODE = 10000")
                                           .arg(dao::quoteIdentifier(table->tableName())));
             const EngineMemoryLimit limit(room);
             table->close();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        int short_ = 0;
        bool through = false;
        QStringList others;
        for (sqlite3_int64 room = 0; room <= (sqlite3_int64(32) << 20) && !through; room += 16 << 10) {
            const QByteArray before = fileBytes(file);
            try {
                step.run(room);
                through = true;
            } catch (const dao::Error& e) {
                if (e.number == 7 && e.description == QLatin1String("Out of memory"))
                    ++short_;
                else
                    others << QStringLiteral("%1 KB: %2 %3").arg(room >> 10).arg(e.number).arg(e.description);
                if (fileBytes(file) != before)
                    others << QStringLiteral("%1 KB: the file changed").arg(room >> 10);
            }
        }
        EXPECT_TRUE(through);
        EXPECT_GT(short_, 0);
        EXPECT_EQ(others.join(QLatin1Char('\n')).toStdString(), "");
    }
    // The change went in whole at the end.
    const QByteArray back = fileBytes(file);
    EXPECT_EQ(back.count("\r\n"), 3001);
}

// A row the database engine cannot give back while the table is written out (its statement interrupted there)
// is a failure of the writing, not the end of the rows: the file stays as it was rather than written without
// the rows after it.
TEST(DriverShortage, ARowTheEngineCannotGiveBackFailsTheWritingAndLeavesTheFileWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fees.csv"));
    QByteArray csv = "CODE,FEE\r\n";
    for (int i = 0; i < 200; ++i)
        csv += QByteArray::number(10000 + i) + "," + QByteArray::number(i) + "\r\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
    }
    struct Interrupt {
        int left;
        static int after(void* self) { return --static_cast<Interrupt*>(self)->left < 0 ? 1 : 0; }
    };
    int failed = 0;
    QStringList wrong;
    bool through = false;
    for (int steps = 1; steps < 100000 && !through; steps *= 2) {
        const auto table = jet::DriverTable::open(jet::Driver::Text, dir.path(), QStringLiteral("fees#csv"));
        table->database().Execute(QStringLiteral("UPDATE %1 SET FEE = FEE + 1000 WHERE CODE = 10000")
                                      .arg(dao::quoteIdentifier(table->tableName())));
        Interrupt interrupt{steps};
        sqlite3_progress_handler(table->database().handle(), 1, &Interrupt::after, &interrupt);
        try {
            table->close();
            through = true;
        } catch (const dao::Error& e) {
            ++failed;
            if (fileBytes(file) != csv)
                wrong << QStringLiteral("after %1 steps: %2, and the file changed").arg(steps).arg(e.description);
        }
        sqlite3_progress_handler(table->database().handle(), 0, nullptr, nullptr);
        if (!through && fileBytes(file) != csv)
            wrong << QStringLiteral("after %1 steps: the file changed").arg(steps);
    }
    EXPECT_TRUE(through);
    EXPECT_GT(failed, 0);
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(fileBytes(file).count("\r\n"), 201);
}

}  // namespace

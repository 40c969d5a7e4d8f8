#pragma once

#include "support/Skip.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/types.h>

// A print server of the test process's own: a CUPS scheduler started at the first use on a private socket in a
// temporary folder, and stopped when the process ends. Its queues print into files there, so that what a job
// put on paper can be read back (pdfinfo). From its start on, the program's printing sees these queues only.
class PrintServer {
public:
    // Two queues that print, whose own default papers differ, and one that takes no job.
    static const QString kA4;        // default paper A4
    static const QString kLetter;    // default paper US Letter; the server's default queue
    static const QString kRefusing;  // refuses every job ("... is not accepting jobs.")

    // The server of this process, started at the first call; null when it cannot run here (whyNot() says why).
    static PrintServer* get();
    static QString whyNot();

    // Forgets every job printed so far and sets the queues up again as they were at the start (a removed one
    // comes back).
    void reset();
    // Removes a queue, as an administrator does while the program runs.
    bool removeQueue(const QString& queue);
    // Removes every queue: a print server without printers.
    bool removeEveryQueue();
    // The PDF file of the last job the queue printed, once the server has no job left to do; empty when none came.
    QString printed(const QString& queue) const;
    // Every job the queue was ever given, done, cancelled or still waiting, as the server lists them.
    QStringList jobs(const QString& queue) const;
    // What the server keeps of the last job the queue was given, an attribute a line as the server's own tool
    // prints them ("copies (integer) = 2"); empty where the queue was given none.
    QStringList lastJob(const QString& queue) const;

    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

private:
    PrintServer() = default;
    bool start(QString& why);
    void stop();
    void waitIdle() const;
    QString outputOf(const QString& queue) const;

    QTemporaryDir dir_;
    pid_t pid_ = 0;
};

// The size of a PDF file's first page in points, width by height (empty when it cannot be read).
QSizeF pdfPageSize(const QString& pdf);

// Test messages show a size as width x height.
inline void PrintTo(const QSizeF& size, std::ostream* os)
{
    *os << size.width() << " x " << size.height();
}

// Takes the print server into `server`, or skips the test where it cannot run (fails it under CI=true).
#define REQUIRE_PRINT_SERVER(server)                      \
    do {                                                  \
        (server) = PrintServer::get();                    \
        if (!(server))                                    \
            SKIP_FOR(Lack::Means, PrintServer::whyNot()); \
        (server)->reset();                                \
    } while (0)

// Base of the tests that print to the print server: skips them where it cannot run (fails under CI=true) and
// sets its queues up again after each.
class PrintServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    PrintServer* server = nullptr;
};

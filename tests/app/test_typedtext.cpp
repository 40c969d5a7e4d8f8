#include "support/StartedProgram.h"

#include "app/endprogram.h"
#include "platform/controls/BoundControls.h"
#include "platform/forms/FormRegistry.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

// What the clerk typed into a bound box and did not move away from is in the database once its window or the
// whole program has gone, whichever way it went; a write the database refuses is told before the window goes.

namespace {

// The program's own handling of the ending signals, heard only while a test sends one: the test process keeps
// its own otherwise.
const struct sigaction& programsEndAction()
{
    static const struct sigaction ours = [] {
        struct sigaction before[3] = {}, action = {};
        const int ending[3] = {SIGTERM, SIGHUP, SIGINT};
        for (int i = 0; i < 3; ++i)
            ::sigaction(ending[i], nullptr, &before[i]);
        endProgramOnSignals();
        ::sigaction(SIGTERM, nullptr, &action);
        for (int i = 0; i < 3; ++i)
            ::sigaction(ending[i], &before[i], nullptr);
        return action;
    }();
    return ours;
}

// SIGTERM sent to this process while the program runs its event loop, as main() runs it; inAWait: while a
// window waits in a loop of its own (a modal window, a message box). Returns once the run has ended.
void sigtermDuringRun(bool inAWait)
{
    struct sigaction before = {};
    ::sigaction(SIGTERM, &programsEndAction(), &before);
    QTimer::singleShot(0, qApp, [inAWait] {
        ::kill(::getpid(), SIGTERM);
        if (inAWait) {
            QEventLoop wait;
            wait.exec();
        }
    });
    QTimer never;  // a run the signal does not end fails instead of waiting for good
    never.setSingleShot(true);
    QObject::connect(&never, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    never.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    ::sigaction(SIGTERM, &before, nullptr);
}

// The boxes of a window that the clerk types into and that write into a record.
QList<QPointer<QWidget>> boundBoxesOf(platform::Form& w)
{
    QList<QPointer<QWidget>> found;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        const auto* bound = dynamic_cast<const platform::BoundControl*>(c);
        const bool typedInto = dynamic_cast<platform::BoundTextBox*>(c) || dynamic_cast<platform::BoundMemoBox*>(c);
        if (bound && typedInto && bound->boundTo() && c->window() == &w)
            found << c;
    }
    return found;
}

QString boundFieldOf(QWidget* box)
{
    if (auto* line = dynamic_cast<platform::BoundTextBox*>(box))
        return line->DataField();
    return dynamic_cast<platform::BoundMemoBox*>(box)->DataField();
}

QString boundTextOf(QWidget* box)
{
    if (auto* line = dynamic_cast<platform::BoundTextBox*>(box))
        return line->text();
    return dynamic_cast<platform::BoundMemoBox*>(box)->text();
}

struct TypedTextEnding {
    const char* name;
    bool endsTheRun;  // the program ends, not only the windows
};

class TypedTextKeptTest : public StartedProgram, public ::testing::WithParamInterface<TypedTextEnding> {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        startShown();
    }

    // Every window of the program that has a bound box, found by loading each by its name.
    QStringList windowsWithBoundBoxes()
    {
        seam.declineEveryMsgBox();
        seam.closeEveryModal();
        QStringList found;
        for (const QString& name : platform::FormRegistry::names()) {
            platform::Form* w = platform::forms().getByName(name);
            if (w && w->isLoaded() && !boundBoxesOf(*w).isEmpty())
                found << name;
            closeOtherWindows();
        }
        EXPECT_FALSE(programEnded());
        backToMain();
        return found;
    }

    // The clerk comes back to the main window from another one: its activation shows again what the other
    // windows hid as they went.
    void backToMain()
    {
        for (const QString& name : platform::FormRegistry::names()) {
            platform::Form* w = name == QLatin1String("frmMain") ? nullptr : platform::forms().getByName(name);
            if (w && w->isLoaded()) {
                w->Show();
                break;
            }
        }
        closeOtherWindows();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return platform::forms().activeForm() == main; }));
    }

    struct Typed {
        QString window;
        QString field;
        QString text;
    };

    // Shows the window and types into each of its bound boxes, as the clerk does: a click into the box, then
    // the keys; two lines where the box takes them.
    void typeInto(const QString& name, QList<Typed>& typed)
    {
        platform::Form* w = platform::forms().getByName(name);
        ASSERT_NE(w, nullptr);
        if (w != main)
            w->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        for (const QPointer<QWidget>& box : boundBoxesOf(*w)) {
            SCOPED_TRACE(boundFieldOf(box).toStdString());
            ASSERT_TRUE(box->isVisible() && box->isEnabled()) << "the clerk cannot type there";
            auto* memo = dynamic_cast<platform::BoundMemoBox*>(box.data());
            QTest::mouseClick(memo ? memo->viewport() : box.data(), Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), box.data());
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            const QString line = QStringLiteral(" Called payer %1").arg(typed.size() + 1);
            QTest::keyClicks(box, line);
            if (memo) {
                QTest::keyClick(box, Qt::Key_Return);
                QTest::keyClicks(box, QStringLiteral("call back Friday"));
            }
            ASSERT_TRUE(boundTextOf(box).contains(line)) << "the window took back what was typed";
            typed << Typed{name, boundFieldOf(box), boundTextOf(box)};
        }
    }

    // How many rows hold the text in a column of that name, in any table of the program's database.
    qint64 rowsHolding(const QString& field, const QString& text)
    {
        dao::Database d = db();
        qint64 rows = 0;
        dao::Recordset tables = d.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        for (; !tables.EOF(); tables.MoveNext()) {
            const QString table = tables.Fields(0).Value().toString();
            if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                         {table, field})
                    .toLongLong() == 0)
                continue;
            rows += d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, field), {text})
                        .toLongLong();
        }
        return rows;
    }

    // Ends the windows (last the main window) or the whole run the way the case names.
    void end(const QString& way, const QStringList& windows)
    {
        if (way == QLatin1String("FileExit")) {
            main->mnufile(12)->trigger();
        } else if (way == QLatin1String("Sigterm") || way == QLatin1String("SigtermInAWait")) {
            sigtermDuringRun(way == QLatin1String("SigtermInAWait"));
        } else if (way == QLatin1String("SessionEnd")) {
            // The desktop's request to save comes first; what ends the program after it (a signal, the display
            // gone, the power) may give it no other chance.
            writeAtSessionEnd();
            return;
        } else {
            QStringList order = windows;
            if (order.removeAll(QStringLiteral("frmMain")) > 0)
                order << QStringLiteral("frmMain");
            for (const QString& name : order) {
                QPointer<platform::Form> w = platform::forms().loadedByName(name);
                ASSERT_TRUE(w) << qPrintable(name);
                if (way == QLatin1String("CloseButton"))
                    EXPECT_TRUE(w->close());
                else
                    EXPECT_TRUE(w->Unload());
                settle();
                EXPECT_FALSE(w && w->isLoaded()) << qPrintable(name);
            }
        }
        // What main() does once the run has ended.
        if (programEnded())
            CloseProgramFiles();
    }
};

TEST_P(TypedTextKeptTest, WhatWasTypedIsInTheDatabaseAfterwards)
{
    const QStringList windows = windowsWithBoundBoxes();
    ASSERT_TRUE(windows.contains(QStringLiteral("frmMain")));
    QList<Typed> typed;
    for (const QString& name : windows)
        typeInto(name, typed);
    ASSERT_FALSE(typed.isEmpty());
    for (const Typed& t : typed)
        ASSERT_EQ(rowsHolding(t.field, t.text), 0) << "written before the end";

    const qsizetype shownBefore = seam.messages().size();
    end(QString::fromLatin1(GetParam().name), windows);
    EXPECT_EQ(programEnded(), GetParam().endsTheRun);
    EXPECT_EQ(seam.messages().size(), shownBefore) << qPrintable(seam.messages().join(" | "));
    for (const Typed& t : typed)
        EXPECT_EQ(rowsHolding(t.field, t.text), 1) << qPrintable(t.window + " " + t.field);
}

// Another program holds the database as the clerk ends the program: the clerk reads the database's refusal
// while the main window is still there, and the program ends all the same.
TEST_P(TypedTextKeptTest, ARefusedWriteIsToldBeforeTheWindowGoes)
{
    QList<Typed> typed;
    typeInto(QStringLiteral("frmMain"), typed);
    ASSERT_FALSE(typed.isEmpty());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.mainDb().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The other program holds its lock longer than the program waits for it.
    sqlite3_busy_timeout(main->Data1.Database().handle(), 0);

    QPointer<frmMain> window = main;
    bool shownWithTheWindow = false;
    seam.onMsgBox([&](const QString&) { shownWithTheWindow = window && window->isVisible(); });
    seam.expectMsgBox(QStringLiteral("database is locked"), vbOKOnly);
    end(QString::fromLatin1(GetParam().name), {QStringLiteral("frmMain")});
    EXPECT_TRUE(shownWithTheWindow);
    EXPECT_EQ(programEnded(), GetParam().endsTheRun);
    EXPECT_EQ(window && window->isLoaded(), !GetParam().endsTheRun);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (const Typed& t : typed)
        EXPECT_EQ(rowsHolding(t.field, t.text), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, TypedTextKeptTest,
                         ::testing::Values(TypedTextEnding{"CloseButton", true}, TypedTextEnding{"Unload", true},
                                           TypedTextEnding{"FileExit", true}, TypedTextEnding{"Sigterm", true},
                                           TypedTextEnding{"SigtermInAWait", true},
                                           TypedTextEnding{"SessionEnd", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

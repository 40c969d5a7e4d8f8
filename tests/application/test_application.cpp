// The program's own application object and its delivery of events. This test program starts on that object
// (not on the QApplication the other test programs share), so that every event here is delivered as the running
// program delivers it.
#include "app/Application.h"
#include "platform/dao/Error.h"
#include "platform/forms/guarded.h"
#include "support/SeamTest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

using ApplicationTest = SeamTest;

// An object whose handling of the user's event fails as `fails` does: a failure outside every event procedure
// (a paint, a model's data), which no guarded procedure traps.
class FailingObject : public QObject {
public:
    std::function<void()> fails;
    int handled = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        fails();
        ++handled;
        return true;
    }
};

// A failure that escapes every event procedure reaches the program's delivery of events, which tells it as the
// run-time error the clerk knows (7 "Out of memory" for a shortage, 5 for any other fault, the data layer's own)
// and runs the unhandled-error handler, whether the event was sent or came through the event loop: it never
// passes into Qt's code nor ends the program unexplained.
TEST_F(ApplicationTest, AFailureOutsideEveryProcedureIsToldAsTheRunTimeErrorByTheProgramsDelivery)
{
    ASSERT_NE(dynamic_cast<Application*>(QCoreApplication::instance()), nullptr);
    const struct {
        const char* name;
        std::function<void()> fails;
        const char* told;
    } cases[] = {
        {"NoMemory", [] { throw std::bad_alloc(); }, "Run-time error '7':\r\n\r\nOut of memory"},
        {"DataLayer", [] { throw dao::Error(3021, QStringLiteral("No current record.")); },
         "Run-time error '3021':\r\n\r\nNo current record."},
        {"OtherFault", [] { throw std::out_of_range("vector::at"); },
         "Run-time error '5':\r\n\r\nInvalid procedure call or argument"},
    };
    int ended = 0;
    platform::setUnhandledErrorHandler([&] { ++ended; });
    for (const bool posted : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (posted ? " posted" : " sent"));
            FailingObject object;
            object.fails = c.fails;
            seam.expectMsgBox(QString::fromLatin1(c.told), vbOKOnly);
            const int before = ended;
            if (posted) {
                QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
                EXPECT_NO_THROW(QCoreApplication::sendPostedEvents(&object, QEvent::User));
            } else {
                QEvent event(QEvent::User);
                EXPECT_NO_THROW(QCoreApplication::sendEvent(&object, &event));
            }
            EXPECT_EQ(object.handled, 0);
            EXPECT_EQ(ended, before + 1);
            seam.verifyNothingLeft();
        }
    platform::setUnhandledErrorHandler({});
}

}  // namespace

// The program's application object, on the offscreen platform and with Qt's settings, runtime and cache folders
// of its own, as the other test programs have them.
int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settings;
    QTemporaryDir runtime;
    QTemporaryDir cache;
    if (settings.isValid())
        setenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()).constData(), 1);
    if (runtime.isValid())
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()).constData(), 1);
    if (cache.isValid())
        setenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()).constData(), 1);
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

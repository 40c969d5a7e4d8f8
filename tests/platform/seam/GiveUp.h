#pragma once

#include "support/MemoryLimit.h"
#include "support/OtherUser.h"

#include "platform/dao/Error.h"
#include "platform/seam/Printer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// The ways a printer's document is given up part-way: the program's KillDoc, the same with no memory left at all
// (in a process of its own, which a crash there ends alone), a page the printer fails, and the end of the
// printer object while the document is open.
enum class GiveUp { KillDoc, KillDocWithoutMemory, FailingPage, PrinterEnds };

inline constexpr GiveUp kEveryGiveUp[] = {GiveUp::KillDoc, GiveUp::KillDocWithoutMemory, GiveUp::FailingPage,
                                          GiveUp::PrinterEnds};

// The name of a give-up, which names its case (INSTANTIATE_TEST_SUITE_P over kEveryGiveUp, giveUpCaseName): the
// run's list of skips names the give-up a run could not try.
inline const char* nameOf(GiveUp how)
{
    switch (how) {
    case GiveUp::KillDoc:
        return "KillDoc";
    case GiveUp::KillDocWithoutMemory:
        return "KillDocWithNoMemoryLeft";
    case GiveUp::FailingPage:
        return "APageThatFails";
    case GiveUp::PrinterEnds:
        return "ThePrintersEnd";
    }
    return "Unnamed";
}

inline std::string giveUpCaseName(const ::testing::TestParamInfo<GiveUp>& info)
{
    return nameOf(info.param);
}

// A give-up as a failing case names it.
inline void PrintTo(GiveUp how, std::ostream* os)
{
    *os << nameOf(how);
}

// Skips the case of a give-up its run cannot try: the one with no memory left where no address-space limit holds.
#define SKIP_A_GIVE_UP_THE_RUN_CANNOT_TRY(how)         \
    do {                                               \
        if ((how) == GiveUp::KillDocWithoutMemory)     \
            SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS(); \
    } while (0)

// Prints five lines with a printer that `target` points where they go, tells what `whileOpen` tells then, and
// gives the document up `how`. Returns what `whileOpen` told, and after " | " anything the give-up did besides
// (a page that did not fail, a crash).
inline QString printAndGiveUp(const std::function<void(platform::Printer&)>& target, GiveUp how,
                              const std::function<QString()>& whileOpen)
{
    const auto run = [&] {
        auto printer = std::make_unique<platform::Printer>();
        target(*printer);
        for (int line = 1; line <= 5; ++line)
            printer->Print(QStringLiteral("99203 line %1").arg(line));
        QString said = whileOpen();
        switch (how) {
        case GiveUp::KillDoc:
            printer->KillDoc();
            break;
        case GiveUp::KillDocWithoutMemory: {
            const MemoryLimit none(0);
            printer->KillDoc();
            break;
        }
        case GiveUp::FailingPage:
            printer->failAtPage(2);
            try {
                printer->NewPage();
                said += QStringLiteral(" | the page did not fail");
            } catch (const dao::Error& e) {
                if (!platform::isPrinterError(e))
                    said += QStringLiteral(" | ") + e.description;
            }
            break;
        case GiveUp::PrinterEnds:
            break;
        }
        printer.reset();
        return said;
    };
    return how == GiveUp::KillDocWithoutMemory ? inChild(run) : run();
}

// The names of the files in `folder`, hidden ones too.
inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The temporary folder (TMPDIR) is `folder` while the object lives.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const QString& folder) : set_(qEnvironmentVariableIsSet("TMPDIR")), old_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolder()
    {
        if (set_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    bool set_;
    QByteArray old_;
};

/*
 * Help is asked for four ways, two menu items and two windows' Help buttons, each with its page
 * first missing and then installed. Each round tells the seam what to expect, counts the Shell
 * calls so far, asks, then checks that nothing expected is left and that exactly one new Shell
 * call, naming the page file, came only when the page was installed.
 */
#include "support/StartedProgram.h"

#include "export/session/frmExportInfo.h"
#include "platform/forms/FormRegistry.h"
#include "schedules/frmSchedules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// Help asked for from the menus and from a window's Help button, on a program folder with and without the
// topic's page: a missing page is named in a message, an installed one opens and nothing is said.
class HelpPagesTest : public StartedProgram {};

TEST_F(HelpPagesTest, AMissingPageIsNamedAndAnInstalledOneOpens)
{
    struct Case {
        const char* name;
        std::function<void(frmMain&)> ask;
        // Relative to the program folder; the expected message quotes it exactly as written here.
        const char* page;  // in the program folder
    };
    const Case cases[] = {
        {"Help Topics", [](frmMain& w) { w.mnuhelp(0)->trigger(); }, "help/morvex/20.html"},
        {"References", [](frmMain& w) { w.mnuReferences(2)->trigger(); }, "help/refer/10.html"},
        {"Fee Manager's Help",
         [](frmMain& w) {
             w.mnuSpecial(1)->trigger();
             forms().get<frmSchedules>().btnHelp->click();
         },
         "help/morvex/580.html"},
        {"Data Export's Help",
         [](frmMain& w) {
             w.mnuFileExport(0)->trigger();
             forms().get<frmExportInfo>().Command1(0)->click();
         },
         "help/morvex/130.html"},
    };
    startMain();
    seam.openHelpPages();
    for (const Case& c : cases) {
        // Missing comes first because the installed round writes the page file and leaves it there
        // for later rounds.
        for (const bool installed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (installed ? " installed" : " missing"));
            const QString page = folder.file(QString::fromLatin1(c.page));
            if (installed) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(page).path()));
                QFile file(page);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("<html></html>");
                seam.shellResult(42);
            } else {
                seam.expectMsgBox(
                    QStringLiteral("No help page is installed for this topic (%1).").arg(QString::fromLatin1(c.page)),
                    vbOKOnly + vbInformation);
            }
            // The Shell call list grows across rounds, so only the difference from this count
            // belongs to this round.
            const std::size_t launched = seam.calls("Shell").size();
            c.ask(*main);
            seam.verifyNothingLeft();
            ASSERT_EQ(seam.calls("Shell").size() - launched, installed ? 1u : 0u);
            if (installed) {
                EXPECT_EQ(seam.calls("Shell").back().text, page);
            }
        }
    }
}

}  // namespace

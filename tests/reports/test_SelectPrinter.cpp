/*
 * Tests the special print settings dialog. Each test writes the four print parameters through
 * setParms, loads SelectPrinter, edits its three number boxes (characters per line, lines per
 * page, font size) and its font combo, then presses Return or closes the window. stored() then
 * reads the parameters back for comparison. The tests cover the defaults shown for nulls, what
 * Return writes, that closing writes nothing, that unprintable values are refused with a message,
 * and that every caption fits.
 */
#include "reports/ReportsFixture.h"

#include "platform/forms/controls.h"
#include "reports/SelectPrinter.h"
#include "support/ReadableTexts.h"

namespace {

class PrintSettingsTest : public ReportsFixture {
protected:
    SelectPrinter& open() { return load<SelectPrinter>(); }
    // Reads PCOLS, PLENGTH, PFSIZE and DEFPRT in that fixed order, so each expected list below is
    // columns, lines, size, font. A null becomes the marker "<null>", which keeps a parameter that
    // was never written apart from one stored as an empty string.
    QStringList stored()
    {
        QStringList out;
        for (const char* c : {"PCOLS", "PLENGTH", "PFSIZE", "DEFPRT"})
            out << (parms(c).isNull() ? QStringLiteral("<null>") : parms(c).toString());
        return out;
    }
};

TEST_F(PrintSettingsTest, NullShowsTheDefaultsAndReturnStoresThem)
{
    // With all four null the dialog shows 90, 52, 10 and Courier. Return writes those shown values
    // back, so none of the four is null afterwards.
    setParms("PCOLS = NULL, PLENGTH = NULL, PFSIZE = NULL, DEFPRT = NULL");
    SelectPrinter& w = open();
    EXPECT_EQ(w.Caption(), "Special Print Settings");
    EXPECT_EQ(w.Text1(0)->text(), "90");
    EXPECT_EQ(w.Text1(1)->text(), "52");
    EXPECT_EQ(w.Text1(2)->text(), "10");
    EXPECT_EQ(w.Combo2->currentText(), "Courier");
    ASSERT_EQ(w.Combo2->count(), 2);
    EXPECT_EQ(w.Combo2->itemText(1), "Courier New");
    // A real click on Command1 both stores the values and unloads the form, which the next two
    // checks confirm.
    w.Command1->click();
    EXPECT_FALSE(platform::forms().isLoaded<SelectPrinter>());
    EXPECT_EQ(stored(), (QStringList{"90", "52", "10", "Courier"}));
}

TEST_F(PrintSettingsTest, ReturnWritesTheFilledBoxes)
{
    setParms("PCOLS = 100, PLENGTH = 60, PFSIZE = 9.5, DEFPRT = 'Courier'");
    struct Case {
        const char* name;
        std::function<void(SelectPrinter&)> edit;
        QStringList after;
    };
    // Every case starts from 100, 60, 9.5 and Courier. An empty font, or an emptied lines box,
    // leaves that parameter as stored while the other boxes are still written: in the last case
    // only the 80 changes.
    const Case cases[] = {
        {"typed font",
         [](SelectPrinter& w) { w.Combo2->setEditText("Courier New"); },
         {"100", "60", "9.5", "Courier New"}},
        {"picked font", [](SelectPrinter& w) { w.Combo2->setCurrentIndex(1); }, {"100", "60", "9.5", "Courier New"}},
        {"empty font", [](SelectPrinter& w) { w.Combo2->setEditText(""); }, {"100", "60", "9.5", "Courier"}},
        {"empty lines box",
         [](SelectPrinter& w) {
             platform::setText(w.Text1(1), "");
             platform::setText(w.Text1(0), "80");
         },
         {"80", "60", "9.5", "Courier"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectPrinter& w = open();
        c.edit(w);
        w.Command1_Click();
        EXPECT_EQ(stored(), c.after);
        // Lets the unload started by Return finish, so the next pass's open() loads a fresh form
        // that rereads the parameters.
        settle();
    }
}

TEST_F(PrintSettingsTest, TheCloseBoxChangesNothing)
{
    setParms("PCOLS = 100, PLENGTH = 60, PFSIZE = 9, DEFPRT = 'Courier New'");
    SelectPrinter& w = open();
    EXPECT_EQ(w.Combo2->currentText(), "Courier New");
    platform::setText(w.Text1(0), "70");
    w.Combo2->setEditText("Courier");
    // Closing unloads without storing: the typed 70 and the Courier edit are both dropped.
    w.close();
    EXPECT_FALSE(platform::forms().isLoaded<SelectPrinter>());
    EXPECT_EQ(stored(), (QStringList{"100", "60", "9", "Courier New"}));
}

TEST_F(PrintSettingsTest, SettingsThatCannotPrintAreRefused)
{
    const QString message = QStringLiteral(
        "Characters per line must be a whole number of at least 6, lines per page at least 3, and the font size "
        "above 0.");
    setParms("PCOLS = 100, PLENGTH = 60, PFSIZE = 9, DEFPRT = 'Courier'");
    SelectPrinter& w = open();
    struct Case {
        int box;
        const char* text;
    };
    // Each case puts one bad value in one box. Lines get "abc", 2 and 0; characters per line get 5
    // (below 6) and 7.5 (not whole); the font size gets 0, -1 and x.
    for (const Case& c : {Case{1, "abc"}, Case{1, "2"}, Case{1, "0"}, Case{0, "5"}, Case{0, "7.5"}, Case{2, "0"},
                          Case{2, "-1"}, Case{2, "x"}}) {
        SCOPED_TRACE(c.text);
        const QString before = w.Text1(c.box)->text();
        platform::setText(w.Text1(c.box), c.text);
        // The font is changed as well, so the unchanged DEFPRT check shows that a refusal stores
        // nothing at all, not even the valid field.
        w.Combo2->setEditText("Courier New");
        // The seam must see exactly this message, with OK only, before Command1_Click returns.
        seam.expectMsgBox(message, vbOKOnly);
        w.Command1_Click();
        EXPECT_TRUE(platform::forms().isLoaded<SelectPrinter>());
        EXPECT_EQ(stored(), (QStringList{"100", "60", "9", "Courier"}));
        // Puts the good value back, so that each pass has only one bad box.
        platform::setText(w.Text1(c.box), before);
    }
    // The limits themselves print.
    platform::setText(w.Text1(0), "6");
    platform::setText(w.Text1(1), "3");
    platform::setText(w.Text1(2), "0.5");
    w.Command1_Click();
    // Combo2 still holds Courier New from the last loop pass. The accepted Return therefore stores
    // it together with the three limit values.
    EXPECT_EQ(stored(), (QStringList{"6", "3", "0.5", "Courier New"}));
}

}  // namespace

namespace {

// Every caption of the window, and the printers a long queue name included, shows whole at its designed size.
TEST_F(PrintSettingsTest, EveryTextShowsWhole)
{
    // The second printer name is long on purpose, to check that the printer combo's entries are
    // wide enough to show it.
    seam.setPrinterNames({"PDF", "Front Desk Laser Printer"});
    SelectPrinter& w = open();
    w.show();
    settle();
    // Each helper returns the texts it finds cut off or clipped. An empty list means every caption
    // and entry shows in full.
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
    EXPECT_EQ(testsupport::clippedTexts(&w), QStringList());
    EXPECT_EQ(testsupport::cutEntries(w.Combo1), QStringList());
    w.Unload();
}

}  // namespace

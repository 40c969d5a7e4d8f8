// The table chooser shows where its focus is as it opens: on the table its list has chosen.
#include "userdata/ImportFixture.h"
#include "support/FocusLook.h"

#include <QApplication>
#include <QTest>

namespace {

class ChooserFocus : public ImportWindows {};

// The chooser opens with the first table chosen and the focus in its list: the list marks its focus on that entry
// at once, over the entry's highlight, before any key; the mark goes with the focus to Continue.
TEST_F(ChooserFocus, TheListShowsItsFocusOnTheChosenTableAsTheChooserOpens)
{
    main().show();
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &main(); }));
    accessFile("a.mdb", {"Fees", "Other"});
    bool looked = false;
    seam.onModal<frmTableSelect>([&](frmTableSelect& w) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }));
        ASSERT_EQ(QApplication::focusWidget(), w.List1);
        ASSERT_EQ(w.List1->currentRow(), 0);
        ASSERT_TRUE(w.List1->currentItem()->isSelected());
        const QRect band = testsupport::currentEntryBand(*w.List1);
        const QImage opened = w.List1->viewport()->grab().toImage().copy(band);
        QTest::keyClick(w.List1, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.Command1(0));
        EXPECT_TRUE(testsupport::drawsFocusMark(opened, w.List1->viewport()->grab().toImage().copy(band)))
            << "no focus drawn on the chosen table";
        looked = true;
        w.Command1(1)->click();
    });
    EXPECT_EQ(frmTableSelect::Choose(path("a.mdb")), "nothing");
    EXPECT_TRUE(looked);
}

}  // namespace

#include "support/SeamTest.h"

#include "platform/forms/Form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace platform;

namespace {

// A window as the clerk meets it: a box, an option group (by its panel, or by a button group), a button under a
// frame raised over it, a hidden box, a button half under the frame, a last box.
class frmStops : public Form {
public:
    explicit frmStops(bool buttonGroup)
    {
        first = box("first", 10);
        auto* frame = new QGroupBox(QStringLiteral("Options"), this);
        frame->setGeometry(10, 40, 200, 130);
        auto* group = buttonGroup ? new QButtonGroup(frame) : nullptr;
        for (int i = 0; i < 3; ++i) {
            opt[i] = new QRadioButton(QStringLiteral("Option %1").arg(i), frame);
            opt[i]->setObjectName(QStringLiteral("opt_%1").arg(i));
            opt[i]->setGeometry(10, 20 + 35 * i, 150, 30);
            if (group)
                group->addButton(opt[i]);
        }
        covered = new QPushButton(QStringLiteral(">"), this);
        covered->setObjectName(QStringLiteral("covered"));
        covered->setGeometry(230, 60, 60, 30);
        halfCovered = new QPushButton(QStringLiteral("<<"), this);
        halfCovered->setObjectName(QStringLiteral("halfCovered"));
        halfCovered->setGeometry(230, 120, 60, 30);
        hidden = box("hidden", 180);
        hidden->hide();
        last = box("last", 220);
        cover = new QGroupBox(QStringLiteral("Preselected"), this);
        cover->setGeometry(220, 40, 120, 95);
        cover->setAutoFillBackground(true);
        cover->raise();
        resize(360, 260);
    }
    QLineEdit* box(const char* name, int top)
    {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(10, top, 150, 25);
        return b;
    }
    QLineEdit* first;
    QRadioButton* opt[3];
    QPushButton* covered;
    QPushButton* halfCovered;
    QLineEdit* hidden;
    QLineEdit* last;
    QGroupBox* cover;
};

class TabStopsTest : public SeamTest, public ::testing::WithParamInterface<bool> {
protected:
    // Where Tab (or Shift+Tab) goes from each stop in turn, from the first box round to it again.
    static QStringList walk(frmStops& w, bool back)
    {
        w.first->setFocus();
        QStringList path{w.first->objectName()};
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            if (QApplication::focusWidget() == w.first)
                break;
            path << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        return path;
    }
};

// Tab enters an option group on its chosen option (the first one while none is chosen) and passes over what the
// clerk cannot see: a hidden box, a button wholly under a frame raised over it (one half under it is seen and
// stays a stop). Shift+Tab walks the same stops back.
TEST_P(TabStopsTest, TabStopsOnEachSeenControlOnceAndEntersAnOptionGroupOnItsChoice)
{
    frmStops w(GetParam());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const int chosen : {1, 2, -1}) {
        SCOPED_TRACE(chosen);
        QButtonGroup* group = w.opt[0]->group();
        if (group)
            group->setExclusive(false);
        for (QRadioButton* o : w.opt) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
        if (group)
            group->setExclusive(true);
        if (chosen >= 0)
            w.opt[chosen]->setChecked(true);
        QRadioButton* entry = w.opt[chosen >= 0 ? chosen : 0];
        const QString option = entry->objectName();
        EXPECT_EQ(walk(w, false), (QStringList{"first", option, "halfCovered", "last"}));
        EXPECT_EQ(walk(w, true), (QStringList{"first", "last", "halfCovered", option}));
    }
    // The frame gone, the button under it is a stop again.
    w.cover->hide();
    EXPECT_EQ(walk(w, false), (QStringList{"first", "opt_0", "covered", "halfCovered", "last"}));
}

INSTANTIATE_TEST_SUITE_P(ByPanelAndByButtonGroup, TabStopsTest, ::testing::Bool());

}  // namespace

#include "NewSessionMessages.h"
#include "support/SessionNamePairs.h"
#include "support/StartedProgram.h"

#include "db/sessions.h"
#include "sessions/frmDropSession.h"
#include "sessions/frmNewSession.h"

#include <QLineEdit>

namespace {

using testsupport::SessionNamePair;

// The ways the clerk names a session in the session windows.
enum class Way { New, Copy, Rename };

struct NameCase {
    SessionNamePair pair;
    Way way;
};
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.pair.name;
}

// The started program on its first session "Sample", beside the pair's held session (made from "Default", with
// schedule names of its own) and "Other".
class SessionNameTest : public StartedProgram, public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        withFirstSession();
        dao::Database d = db();
        db::createUserSession(d, held(), db::kDefaultSession);
        d.Execute("UPDATE SESSIONS SET S1NAME = 'Held fees' WHERE SESTAB = 'DATA0002'");
        db::createUserSession(d, "Other", db::kDefaultSession);
        startMain();
    }

    const QString& held() const { return GetParam().pair.held; }
    const QString& typed() const { return GetParam().pair.typed; }
    QStringList stored() const
    {
        dao::Database d = db();
        return db::sessionNames(d);
    }
    QStringList listed() const
    {
        QStringList items;
        for (int i = 0; i < main->Combo1->count(); ++i)
            items << main->Combo1->itemText(i);
        return items;
    }
    dao::Variant column(const QString& column, const QString& sestab) const
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM SESSIONS WHERE SESTAB = ?").arg(column), {sestab});
    }

    // "< - Make New Session - >" in the main list, Continue, the name typed, Continue.
    frmNewSession& makeSession(bool copyHeld)
    {
        platform::setListIndex(main->Combo1, 0);
        frmNewSession& w = forms().get<frmNewSession>();
        if (copyHeld) {
            w.Option1(0)->click();
            platform::setListIndex(w.Combo1, w.Combo1->findText(held()));
        }
        w.cmd(1)->click();
        testsupport::typeName(w.Text1, typed());
        w.cmd(1)->click();
        return w;
    }
    // File > Drop / Rename Session, "Other" chosen for the rename, the name typed, Apply.
    frmDropSession& renameOther()
    {
        main->mnufile(5)->trigger();
        frmDropSession& w = forms().get<frmDropSession>();
        platform::setListIndex(w.Combo2, w.Combo2->findText("Other"));
        testsupport::typeName(w.Text1, typed());
        w.Command1(4)->click();
        return w;
    }
};

// The name the clerk types is refused exactly when the database takes it for the held session's; otherwise the
// session comes beside it under the name as typed, a copy of its source.
TEST_P(SessionNameTest, NameIsRefusedExactlyWhereTheDatabaseTakesItForAnother)
{
    const SessionNamePair& p = GetParam().pair;
    const Way way = GetParam().way;
    const QStringList before = stored();
    const QStringList listBefore = listed();
    if (p.one)
        seam.expectMsgBox(kInUse, vbOKOnly);
    else if (way != Way::Rename)
        seam.expectMsgBox(kCreated, vbOKOnly);

    QLineEdit* box = nullptr;
    if (way == Way::Rename)
        box = renameOther().Text1;
    else
        box = makeSession(way == Way::Copy).Text1;

    if (p.one) {
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(listed(), listBefore);
        EXPECT_EQ(box->text(), p.typed);
        EXPECT_TRUE(way == Way::Rename ? forms().isLoaded<frmDropSession>() : forms().isLoaded<frmNewSession>());
        return;
    }
    settle();
    EXPECT_FALSE(forms().isLoaded<frmDropSession>() || forms().isLoaded<frmNewSession>());
    QStringList after = before;
    if (way == Way::Rename)
        after.replace(after.indexOf("Other"), p.typed);
    else
        after << p.typed;
    EXPECT_EQ(stored(), after);
    EXPECT_EQ(listed().last(), p.typed);
    EXPECT_EQ(column("Session", "DATA0002").toString(), p.held);
    EXPECT_EQ(column("S1NAME", "DATA0002").toString(), "Held fees");
    const QString table = way == Way::Rename ? QStringLiteral("DATA0003") : QStringLiteral("DATA0004");
    EXPECT_EQ(column("Session", table).toString(), p.typed);
    // A copy is the held session's, found by its own name.
    EXPECT_EQ(column("S1NAME", table).toString() == "Held fees", way == Way::Copy);
    EXPECT_EQ(g().CurSesName, "Sample");
}

std::vector<NameCase> nameCases()
{
    std::vector<NameCase> cases;
    for (const Way way : {Way::New, Way::Copy, Way::Rename})
        for (const SessionNamePair& p : testsupport::sessionNamePairs())
            cases.push_back({p, way});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pairs, SessionNameTest, ::testing::ValuesIn(nameCases()), [](const auto& info) {
    const char* way = info.param.way == Way::New ? "New" : info.param.way == Way::Copy ? "Copy" : "Rename";
    return std::string(way) + testsupport::sessionNamePairName(info.param.pair);
});

}  // namespace

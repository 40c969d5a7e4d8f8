#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// A session's name and the name the clerk gives another session, and whether the database takes them for one
// name: SESSIONS compares names with NOCASE, which folds the letters A to Z only and keeps every blank. Each
// way of naming a session (new, copy, rename, restore) runs the whole table.
struct SessionNamePair {
    const char* name;  // the case in the test's output
    QString held;      // the session the database holds
    QString typed;     // the other session's name
    bool one;          // one name: refused beside `held`, or taking its place in a restore
};

inline const std::vector<SessionNamePair>& sessionNamePairs()
{
    static const std::vector<SessionNamePair> pairs = {
        {"SameText", QStringLiteral("Clinica"), QStringLiteral("Clinica"), true},
        {"AsciiLetterCase", QStringLiteral("Clinica"), QStringLiteral("cLINICA"), true},
        {"AccentedLetterCase", QStringLiteral("Clínica"), QStringLiteral("CLÍNICA"), false},
        {"AccentKeptAsciiCaseChanged", QStringLiteral("Clínica"), QStringLiteral("CLíNICA"), true},
        {"KelvinSign", QStringLiteral("Kelvin Lab"), QStringLiteral("\u212Aelvin Lab"), false},
        {"LongS", QStringLiteral("Sunset"), QStringLiteral("\u017Funset"), false},
        {"SharpS", QStringLiteral("Straße"), QStringLiteral("STRASSE"), false},
        {"TrailingBlank", QStringLiteral("Clinica"), QStringLiteral("Clinica "), false},
        {"LeadingBlank", QStringLiteral("Clinica"), QStringLiteral(" Clinica"), false},
        {"Apostrophe", QStringLiteral("O'Brien"), QStringLiteral("o'brien"), true},
    };
    return pairs;
}

inline std::string sessionNamePairName(const SessionNamePair& pair)
{
    return pair.name;
}
inline void PrintTo(const SessionNamePair& pair, std::ostream* os)
{
    *os << pair.name;
}

// Types the name into the box key by key, as the clerk does; a character beyond ASCII (QTest's own typing
// stops there) comes as the key of its letter with its text, as a keyboard layout that has it sends it.
inline void typeName(QWidget* box, const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

}  // namespace testsupport

#include "SourceScan.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using namespace sourcescan;

// A function of the program as its source has it.
struct Function {
    QString where;  // file:line
    QString name;
    QString body;  // from its opening brace to its closing one
};

// Every function defined in the sources (a member defined in its class among them); a function inside another
// (a local class's) is read as part of the one around it.
std::vector<Function> programFunctions(const std::vector<Source>& sources)
{
    const QRegularExpression head(QStringLiteral(
        R"(([\w:~]+)\s*\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?)"
        R"((?:final\s*)?(?::[^{;]*)?\{)"));
    std::vector<Function> functions;
    for (const Source& s : sources) {
        qsizetype at = 0;
        for (QRegularExpressionMatch m = head.match(s.code, at); m.hasMatch(); m = head.match(s.code, at)) {
            const QString name = m.captured(1);
            if (notCalls().contains(name.section(QStringLiteral("::"), -1))) {
                at = m.capturedEnd();
                continue;
            }
            const QString body = block(s.code, m.capturedEnd() - 1);
            const int line = int(s.code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
            functions.push_back({QStringLiteral("%1:%2").arg(s.where).arg(line), name, body});
            at = m.capturedEnd() - 1 + body.size();
        }
    }
    return functions;
}

// `text` with the contents of every block that opens at a match of `opening` blanked: code that is defined there,
// not run (a lambda's body, a local class's members).
QString withoutBlocks(QString text, const QRegularExpression& opening)
{
    for (auto m = opening.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch found = m.next();
        const qsizetype open = found.capturedEnd() - 1;
        const qsizetype size = block(text, open).size();
        for (qsizetype i = open + 1; i < open + size - 1; ++i)
            if (text[i] != QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
    }
    return text;
}

// What may throw among statements run before a trap: a call of any function but the system's C functions, the
// database engine's and the program's own declared noexcept (a constructor by its class), a `new`, an insertion
// (<<), a throw, and an object made without a value of a class not known to be made without failing.
QStringList throwingWork(const QString& statements, const QSet<QString>& noexceptNames)
{
    static const QRegularExpression call(QStringLiteral(R"((::)?\b([A-Za-z_]\w*)\s*\()"));
    static const QRegularExpression declaredType(QStringLiteral(R"(\b(\w+)\s*(?:<[^;{}()]*>)?\s*[&*]?\s+$)"));
    static const QRegularExpression plainDeclaration(
        QStringLiteral(R"((?:^|[;{}])\s*(?:const\s+|static\s+)*(?:\w+::)*(\w+)\s*(?:<[^;{}()=]*>)?\s+\w+\s*;)"));
    static const QSet<QString> notTypes = {"return", "else", "throw", "new", "delete", "case", "do", "const"};
    static const QSet<QString> madeWithoutFailing = {
        "bool",    "int",        "long",       "double",   "float",       "char",       "unsigned",  "qint64",
        "quint64", "qsizetype",  "size_t",     "QString",  "QStringList", "QByteArray", "QDateTime", "optional",
        "vector",  "unique_ptr", "shared_ptr", "QPointer", "mode_t",      "rlim_t"};
    QStringList work;
    for (auto m = call.globalMatch(statements); m.hasNext();) {
        const QRegularExpressionMatch named = m.next();
        QString name = named.captured(2);
        const qsizetype at = named.capturedStart();
        // An object made with values: its class's constructor is what runs.
        if (const QRegularExpressionMatch type = declaredType.match(statements.left(at));
            type.hasMatch() && !notTypes.contains(type.captured(1)) && !notCalls().contains(type.captured(1)))
            name = type.captured(1);
        const bool systemCall = !named.captured(1).isEmpty() &&
                                (at == 0 || !(statements[at - 1].isLetterOrNumber() || statements[at - 1] == '_'));
        if (notCalls().contains(name) || systemCall || name.startsWith(QLatin1String("sqlite3_")) ||
            noexceptNames.contains(name))
            continue;
        work << name + QStringLiteral("()");
    }
    for (auto m = plainDeclaration.globalMatch(statements); m.hasNext();) {
        const QString type = m.next().captured(1);
        if (!madeWithoutFailing.contains(type) && !noexceptNames.contains(type) && !notTypes.contains(type))
            work << type + QStringLiteral(" made");
    }
    static const QRegularExpression other(QStringLiteral(R"(\bnew\b|\bthrow\b|<<)"));
    for (auto m = other.globalMatch(statements); m.hasNext();)
        work << m.next().captured(0);
    return work;
}

// A function that tells the clerk the failures it traps (a catch that shows its message, or calls a function of the
// program that shows one) traps them from its first step: nothing before its first try may fail, or a failure
// there passes its trap and ends the program as an unhandled error, after the clerk was told of an earlier one.
// Only statements that cannot throw may come before the trap (throwingWork). Found by reading the sources: every
// function holding a try, every catch of it, and what runs before the first try.
TEST(TrapSites, EveryFunctionThatTellsTheFailuresItTrapsTrapsThemFromItsFirstStep)
{
    const std::vector<Source> sources = programSources();
    const QSet<QString> noexceptNames = sourcescan::noexceptNames(sources);
    const std::vector<Function> functions = programFunctions(sources);
    // The functions that show a message, themselves or through another that does. The run-time error's own path
    // is none of them: a catch that tells its failure as the run-time error ends the program as the failure would.
    const QSet<QString> runtimeError = {"showRuntimeError", "tellUnhandledFailure", "tellToolkitFailure", "guarded",
                                        "tellUnhandled",    "fromToolkit",          "cleanupFailed"};
    QSet<QString> tellers = {QStringLiteral("MsgBox")};
    static const QRegularExpression named(QStringLiteral(R"(\b(\w+)\s*\()"));
    for (qsizetype known = 0; known != tellers.size();) {
        known = tellers.size();
        for (const Function& f : functions)
            for (auto n = named.globalMatch(f.body); n.hasNext();)
                if (tellers.contains(n.next().captured(1)) &&
                    !runtimeError.contains(f.name.section(QStringLiteral("::"), -1))) {
                    tellers << f.name.section(QStringLiteral("::"), -1);
                    break;
                }
    }
    static const QRegularExpression trap(QStringLiteral(R"(\btry\s*\{)"));
    static const QRegularExpression catchClause(QStringLiteral(R"(\bcatch\s*\(([^)]*)\)\s*\{)"));
    static const QRegularExpression call(QStringLiteral(R"(\b(\w+)\s*\()"));
    static const QRegularExpression passesOn(QStringLiteral(R"(\bthrow\b)"));
    static const QRegularExpression lambda(
        QStringLiteral(R"(\[[^\[\]]*\]\s*(?:\([^()]*\))?\s*(?:mutable\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>]+\s*)?\{)"));
    static const QRegularExpression localClass(QStringLiteral(R"(\b(?:struct|class)\s+\w+\s*\{)"));
    QStringList unsafe;
    int sites = 0;
    // Each function, and each lambda within one, is a unit of its own: a lambda's trap is its own, and what runs
    // before it is the lambda's.
    std::vector<Function> units;
    for (const Function& f : functions) {
        units.push_back({f.where, f.name, withoutBlocks(f.body, lambda)});
        for (auto m = lambda.globalMatch(f.body); m.hasNext();)
            units.push_back({f.where, f.name + QStringLiteral(" (a lambda)"),
                             withoutBlocks(block(f.body, m.next().capturedEnd() - 1), lambda)});
    }
    for (const Function& f : units) {
        const QRegularExpressionMatch first = trap.match(f.body);
        if (!first.hasMatch())
            continue;
        // A trap takes every failure and passes none on; a catch that passes some on (a clean-up, a trap of one kind
        // of failure) lets those of the work before it go as they would go anyway.
        bool tells = false;
        for (auto c = catchClause.globalMatch(f.body); c.hasNext() && !tells;) {
            const QRegularExpressionMatch clause = c.next();
            const QString handler = block(f.body, clause.capturedEnd() - 1);
            if (!clause.captured(1).contains(QStringLiteral("...")) || passesOn.match(handler).hasMatch())
                continue;
            for (auto n = call.globalMatch(handler); n.hasNext() && !tells;)
                tells = tellers.contains(n.next().captured(1));
        }
        if (!tells)
            continue;
        ++sites;
        const QString before = withoutBlocks(f.body.mid(1, first.capturedStart() - 1), localClass);
        if (const QStringList work = throwingWork(before, noexceptNames); !work.isEmpty())
            unsafe << QStringLiteral("%1: %2: %3").arg(f.where, f.name, work.join(QStringLiteral(", ")));
    }
    EXPECT_GT(sites, 50);
    EXPECT_EQ(unsafe.join(QLatin1Char('\n')).toStdString(), "");
}

// Nothing thrown leaves a function the toolkit calls: an event handler or filter, a model's data, a delegate's paint,
// a file dialog's icon. The toolkit's own frames between its call and a trap further out (the application's
// delivery of events) would be left half done, a widget's list of children among them. Each such function runs its
// work through platform::fromToolkit (the application's delivery, tellUnhandled), or a try that takes every failure
// from its first statement, or does no work
// that may throw (throwingWork). Found by reading the sources: every override of a virtual function the program does
// not declare itself, defined in its class or outside it.
TEST(TrapSites, NothingThrownLeavesAFunctionTheToolkitCalls)
{
    const std::vector<Source> sources = programSources();
    const QSet<QString> noexceptNames = sourcescan::noexceptNames(sources);
    // The program's own virtual functions, which the program calls.
    QSet<QString> ownVirtuals;
    static const QRegularExpression virtualDeclaration(QStringLiteral(R"(\bvirtual\s+[^;{(]*?\b(\w+)\s*\()"));
    for (const Source& s : sources)
        for (auto m = virtualDeclaration.globalMatch(s.code); m.hasNext();)
            ownVirtuals << m.next().captured(1);
    // Each override of another's virtual, by its class: "Class::name".
    static const QRegularExpression classHead(QStringLiteral(R"(\b(?:class|struct)\s+(\w+)\b[^;{]*\{)"));
    static const QRegularExpression overrideDeclaration(
        QStringLiteral(R"((~?\b\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?override\b)"));
    QSet<QString> overrides;
    for (const Source& s : sources)
        for (auto c = classHead.globalMatch(s.code); c.hasNext();) {
            const QRegularExpressionMatch head = c.next();
            const QString body = block(s.code, head.capturedEnd() - 1);
            for (auto d = overrideDeclaration.globalMatch(body); d.hasNext();) {
                const QString name = d.next().captured(1);
                if (!name.startsWith(QLatin1Char('~')) && !ownVirtuals.contains(name))
                    overrides << head.captured(1) + QStringLiteral("::") + name;
            }
        }
    // A function declared noexcept says itself that nothing leaves it.
    static const QRegularExpression definition(QStringLiteral(
        R"(([\w:~]+)\s*\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)\s*(?:const\s*)?(noexcept\s*)?(override\s*)?)"
        R"((?:final\s*)?\{)"));
    static const QRegularExpression trappedWhole(QStringLiteral(
        R"(^\{\s*(?:(?:return\s+)?(?:platform::)?(?:fromToolkit|tellUnhandled)\s*(?:<[^>]*>)?\s*\(|try\s*\{))"));
    QStringList unsafe;
    int sites = 0;
    for (const Source& s : sources) {
        for (auto c = classHead.globalMatch(s.code); c.hasNext();) {
            const QRegularExpressionMatch head = c.next();
            const qsizetype open = head.capturedEnd() - 1;
            const QString body = block(s.code, open);
            for (auto d = definition.globalMatch(body); d.hasNext();) {
                const QRegularExpressionMatch f = d.next();
                const QString name = head.captured(1) + QStringLiteral("::") + f.captured(1);
                if (f.captured(3).isEmpty() || !f.captured(2).isEmpty() || !overrides.contains(name))
                    continue;
                ++sites;
                const QString code = block(body, f.capturedEnd() - 1);
                const int line = int(s.code.left(open + f.capturedStart()).count(QLatin1Char('\n'))) + 1;
                if (!trappedWhole.match(code).hasMatch() && !throwingWork(code, noexceptNames).isEmpty())
                    unsafe << QStringLiteral("%1:%2: %3").arg(s.where).arg(line).arg(name);
            }
        }
        // Defined outside the class.
        for (auto d = definition.globalMatch(s.code); d.hasNext();) {
            const QRegularExpressionMatch f = d.next();
            if (!overrides.contains(f.captured(1)) || !f.captured(2).isEmpty())
                continue;
            ++sites;
            const QString code = block(s.code, f.capturedEnd() - 1);
            const int line = int(s.code.left(f.capturedStart()).count(QLatin1Char('\n'))) + 1;
            if (!trappedWhole.match(code).hasMatch() && !throwingWork(code, noexceptNames).isEmpty())
                unsafe << QStringLiteral("%1:%2: %3").arg(s.where).arg(line).arg(f.captured(1));
        }
    }
    // A function connected to a toolkit's signal runs inside the toolkit's emission of it, as an override does.
    static const QRegularExpression connected(
        QStringLiteral(R"(\bconnect\s*\([^;{}]*?(\[[^\[\]]*\]\s*(?:\([^()]*\))?\s*(?:mutable\s*)?\{))"));
    static const QRegularExpression lambdaOpening(
        QStringLiteral(R"(\[[^\[\]]*\]\s*(?:\([^()]*\))?\s*(?:mutable\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>]+\s*)?\{)"));
    static const QRegularExpression guardedWhole(
        QStringLiteral(R"(^\{\s*(?:(?:platform::)?(?:guarded|fromToolkit)\s*(?:<[^>]*>)?\s*\(|try\s*\{))"));
    for (const Source& s : sources)
        for (auto c = connected.globalMatch(s.code); c.hasNext();) {
            const QRegularExpressionMatch m = c.next();
            const QString code = block(s.code, m.capturedEnd() - 1);
            ++sites;
            if (!guardedWhole.match(code).hasMatch() &&
                !throwingWork(withoutBlocks(code.mid(1), lambdaOpening), noexceptNames).isEmpty()) {
                const int line = int(s.code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
                unsafe << QStringLiteral("%1:%2: a function connected to a signal").arg(s.where).arg(line);
            }
        }
    EXPECT_GT(sites, 40);
    EXPECT_EQ(unsafe.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace

#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <vector>

// The program's sources read as code: for the scans of its handlers, clean-ups and traps.
namespace sourcescan {

// The sources without their comments and the contents of their literals, which name no call.
inline QString code(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == QLatin1Char('/') && i + 1 < out.size() && out[i + 1] == QLatin1Char('/')) {
            while (i < out.size() && out[i] != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < out.size() && out[i + 1] == QLatin1Char('*')) {
            const qsizetype end = out.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
            --i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A raw literal R"x(...)x" ends only at its own closing sequence.
            if (c == QLatin1Char('"') && i > 0 && out[i - 1] == QLatin1Char('R')) {
                const qsizetype open = out.indexOf(QLatin1Char('('), i);
                const QString close = QLatin1Char(')') + out.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const qsizetype end = out.indexOf(close, open);
                const qsizetype stop = end < 0 ? out.size() : end + close.size() - 1;
                for (++i; i < stop; ++i)
                    if (out[i] != QLatin1Char('\n'))
                        out[i] = QLatin1Char(' ');
                continue;
            }
            for (++i; i < out.size() && out[i] != c; ++i) {
                if (out[i] == QLatin1Char('\\') && i + 1 < out.size())
                    out[i++] = QLatin1Char(' ');
                out[i] = QLatin1Char(' ');
            }
        }
    }
    return out;
}

// The block that opens at `open` (a brace), its braces included.
inline QString block(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('{'))
            ++depth;
        else if (text[i] == QLatin1Char('}') && --depth == 0)
            return text.mid(open, i - open + 1);
    }
    return text.mid(open);
}

struct Source {
    QString where;  // the path below src/
    QString code;
};

// Every source of the program, read as code.
inline std::vector<Source> programSources()
{
    const QString root = QStringLiteral(KELVA_SOURCE_DIR "/src");
    std::vector<Source> sources;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sources.push_back({path.mid(root.size() + 1), code(QString::fromUtf8(file.readAll()))});
    }
    return sources;
}

// The program's functions that throw nothing, by their declarations (constructors among them, by their class).
inline QSet<QString> noexceptNames(const std::vector<Source>& sources)
{
    QSet<QString> names;
    const QRegularExpression declaredNoexcept(
        QStringLiteral(R"(\b(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*)?noexcept\b(?!\s*\())"));
    for (const Source& s : sources)
        for (auto m = declaredNoexcept.globalMatch(s.code); m.hasNext();)
            names << m.next().captured(1);
    return names;
}

// What reads as a call but is none.
inline const QSet<QString>& notCalls()
{
    static const QSet<QString> words = {"if",         "for",         "while",      "switch",           "return",
                                        "sizeof",     "static_cast", "const_cast", "reinterpret_cast", "dynamic_cast",
                                        "decltype",   "catch",       "noexcept",   "alignof",          "move",
                                        "forward",    "size_t",      "int",        "double",           "qint64",
                                        "qScopeGuard"};
    return words;
}

}  // namespace sourcescan

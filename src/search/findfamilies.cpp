/*
 * Escapes the Like wildcard characters of a searched text so the pattern matches only that text.
 */
#include "search/findfamilies.h"

namespace search {

QString literalPattern(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // Example: "A*1#" becomes "A[*]1[#]".
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('[')) {
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace search

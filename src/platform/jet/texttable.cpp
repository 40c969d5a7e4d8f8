/*
 * Reads a delimited text file into a TextTable and writes rows back as delimited bytes. The first
 * line gives the column names, and a column is numeric only when every non-empty field in it reads
 * as a number. readTextTable splits the decoded text once with splitDelimited and keeps the spans.
 * It reads numbers straight from views and copies texts only for the columns that turn out not to
 * be numeric.
 */
#include "platform/jet/texttable.h"
#include "platform/files/filegate.h"

#include "platform/jet/codepage.h"
#include "platform/jet/delimited.h"

#include <QFile>
#include <charconv>

namespace jet {
namespace {

// A number as dao::parseNumber reads one (blanks around it, a sign, digits, a point, an exponent), without
// copying the field.
bool readNumber(QStringView text, double* out)
{
    // After trimming, fields longer than 60 characters go to dao::parseNumber instead, so the copy
    // into buf below never overflows. An empty field is no number.
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 60)
        return !text.isEmpty() && dao::parseNumber(text.toString(), out);
    char buf[64];
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        // Any other character rejects the field at once. What reaches buf is therefore plain
        // ASCII, which from_chars reads.
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-'))
            return false;
        buf[k] = char(c);
    }
    const char* p = buf;
    const char* end = buf + text.size();
    // from_chars takes no leading plus, and the sign is handled here: "+2.5" gives 2.5 and "-1e3"
    // gives -1000, while "+-3" or a lone "-" is refused.
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (p == end || *p == '+' || *p == '-')
        return false;
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    *out = negative ? -v : v;
    return true;
}

}  // namespace

TextTable readTextTable(const QString& path)
{
    QFile f(path);
    if (!filegate::openForReading(f))
        throwUnreadable(path, f.errorString());
    const QString text = decodeUtf8Or1252(f.readAll());
    const auto lines = splitDelimited(text);
    TextTable t;
    if (lines.empty())
        return t;
    std::vector<dao::Variant> header;
    for (const FieldSpan& h : lines[0])
        header.emplace_back(h.view(text).toString());
    size_t width = lines[0].size();
    for (const auto& l : lines)
        width = std::max(width, l.size());
    // width is that of the widest line. Shorter lines leave Null at their end, and the header is
    // given names for every column.
    t.names = headerNames(header, int(width));
    t.numeric.assign(width, true);
    std::vector<bool> seen(width, false);
    // One pass reads every value as a number where it is one; the columns that turn out to hold other
    // texts take their fields' texts afterwards.
    t.rows.reserve(lines.size() - 1);
    std::vector<size_t> lineOf;
    for (size_t r = 1; r < lines.size(); ++r) {
        const auto& l = lines[r];
        // splitDelimited gives an empty line as one empty bare field; a line holding only "" is
        // kept as a row.
        if (l.size() == 1 && l[0].length == 0 && !l[0].quoted)
            continue;  // an empty line
        std::vector<dao::Variant> row(width);
        for (size_t c = 0; c < l.size(); ++c) {
            const QStringView v = l[c].view(text);
            if (v.isEmpty())
                continue;
            seen[c] = true;
            double x = 0;
            // Once a column fails, it stops trying numbers, and the values it already read as
            // numbers are replaced in the second pass. For "1", "2", "x" the column holds 1.0 and
            // 2.0 until "x", then the three texts.
            if (t.numeric[c] && readNumber(v, &x))
                row[c] = x;
            else
                t.numeric[c] = false;
        }
        t.rows.push_back(std::move(row));
        lineOf.push_back(r);
    }
    for (size_t c = 0; c < width; ++c) {
        // A column with no non-empty field at all is not numeric.
        t.numeric[c] = t.numeric[c] && seen[c];
        if (t.numeric[c])
            continue;
        for (size_t i = 0; i < t.rows.size(); ++i) {
            // lineOf maps each kept row back to its line, since skipped empty lines make the two
            // counts differ.
            const auto& l = lines[lineOf[i]];
            if (c < l.size()) {
                const QStringView v = l[c].view(text);
                if (!v.isEmpty())
                    t.rows[i][c] = v.toString();
            }
        }
    }
    return t;
}

QByteArray textTableBytes(const QStringList& names, const Rows& rows)
{
    std::vector<TextField> fields;
    // The names are always quoted. In the rows, Null cells are empty bare fields, numbers are bare
    // through dao::doubleText, and every other value is quoted text.
    for (const QString& n : names)
        fields.push_back({n, true});
    QByteArray out = delimitedLine(fields);
    for (const auto& row : rows) {
        fields.clear();
        for (const dao::Variant& v : row) {
            switch (v.type()) {
            case dao::Variant::Type::Null:
                fields.push_back({});
                break;
            case dao::Variant::Type::Long:
            case dao::Variant::Type::Double:
                fields.push_back({dao::doubleText(v.toDouble()), false});
                break;
            default:
                fields.push_back({v.toString(), true});
            }
        }
        out += delimitedLine(fields);
    }
    return out;
}

}  // namespace jet

/*
 * Writes and reads comma-delimited text. delimitedLine turns one row of fields into a Windows-1252
 * line, and writeFileWhole puts finished bytes on disk through a QSaveFile. splitDelimited scans
 * the text once into rows of FieldSpan, and parseDelimited turns those spans into owned strings.
 * An unowned FieldSpan holds only a start and a length, so it is valid only together with the text
 * it was split from.
 */
#include "platform/jet/delimited.h"

#include "platform/dao/Error.h"
#include "platform/files/filegate.h"
#include "platform/jet/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace jet {

QByteArray delimitedLine(const std::vector<TextField>& fields)
{
    QString line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        const QString& t = fields[i].text;
        // A field is quoted when it asks for it, or when it would split or end the line if left
        // bare. Quotes inside it are doubled, so a"b is written as "a""b".
        const bool quote =
            fields[i].quoted || t.contains(u',') || t.contains(u'"') || t.contains(u'\r') || t.contains(u'\n');
        if (quote) {
            line += u'"';
            line += QString(t).replace(QStringLiteral("\""), QStringLiteral("\"\""));
            line += u'"';
        } else {
            line += t;
        }
    }
    QByteArray bytes = encode(line, 1252);
    bytes.append("\r\n");
    return bytes;
}

void writeFileWhole(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw dao::Error(3044, QStringLiteral("'%1' is not a valid path: the folder does not exist.")
                                   .arg(QDir::toNativeSeparators(info.absolutePath())));
    QSaveFile file(path);
    // With the fallback off, a folder where no temporary file can be made fails the open.
    // Otherwise path would be written in place and left half written if the write failed.
    file.setDirectWriteFallback(false);
    // Written through its handle, nothing held back: a full disk fails the write itself, with its cause (a
    // buffer flushed by the commit may fail without the commit failing).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw dao::writeError(path, file);
    if (const std::optional<int> failed =
            filegate::writeAll(file.handle(), bytes.constData(), std::size_t(bytes.size())))
        throw dao::writeError(path, *failed);
    if (!file.commit())
        throw dao::writeError(path, file);
}

QStringView FieldSpan::view(const QString& text) const
{
    // text must be the very string splitDelimited was given; an owned field ignores it.
    return own ? QStringView(copy) : QStringView(text).mid(start, length);
}

std::vector<std::vector<FieldSpan>> splitDelimited(const QString& text)
{
    std::vector<std::vector<FieldSpan>> rows;
    std::vector<FieldSpan> row;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        FieldSpan f;
        f.start = i;
        // A quote that is never closed runs to the end of the text and takes all of it into the
        // field.
        if (p[i] == u'"') {
            f.quoted = true;
            ++i;
            f.start = i;
            while (i < n) {
                qsizetype j = i;
                while (j < n && p[j] != u'"')
                    ++j;
                if (f.own)
                    f.copy.append(p + i, j - i);
                // Trace of "a""b"c: the doubled quote switches the field to its own copy, a, and
                // adds one quote. Then b is appended, the lone quote after b closes the field, and
                // the c after it is appended below, giving a"bc.
                if (j + 1 < n && p[j + 1] == u'"') {
                    if (!f.own) {
                        f.own = true;
                        f.copy = QString(p + f.start, j - f.start);
                    }
                    f.copy += u'"';
                    i = j + 2;
                    continue;
                }
                if (!f.own)
                    f.length = j - f.start;
                i = j + 1;
                break;
            }
        }
        qsizetype j = i;
        while (j < n && p[j] != u',' && p[j] != u'\r' && p[j] != u'\n')
            ++j;
        // A bare field is only a span; a quoted one already has its length, or its copy, from the
        // loop above.
        if (!f.quoted) {
            f.length = j - f.start;
        } else if (j > i) {  // text after the closing quote belongs to the field too
            if (!f.own) {
                f.own = true;
                f.copy = QString(p + f.start, f.length);
            }
            f.copy.append(p + i, j - i);
        }
        row.push_back(std::move(f));
        i = j;
        if (i >= n)
            break;
        if (p[i] == u',') {
            ++i;
            // A comma at the very end of the text leaves one more empty field, so "a," gives two
            // fields.
            if (i == n)
                row.emplace_back();
            continue;
        }
        // CR LF counts as one break, while a lone CR or LF each end a line. An empty line in the
        // middle therefore gives a row of one empty bare field.
        i += (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? 2 : 1;
        rows.push_back(std::move(row));
        row.clear();
    }
    // Text that ends in a line break leaves row empty here, so no row is added for it.
    if (!row.empty())
        rows.push_back(std::move(row));
    return rows;
}

std::vector<std::vector<TextField>> parseDelimited(const QString& text)
{
    std::vector<std::vector<TextField>> rows;
    for (const auto& spans : splitDelimited(text)) {
        std::vector<TextField> row;
        row.reserve(spans.size());
        for (const FieldSpan& f : spans)
            row.push_back({f.view(text).toString(), f.quoted});
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace jet

/*
 * Reads Excel .xls files from BIFF2 to BIFF8 into a Workbook of sheets of cells. readWorkbookBytes
 * tells the kind of file from its first bytes. A compound file is opened by CompoundFile to find
 * its workbook stream, while a bare record stream is read where it lies. readBook reads the
 * globals of BIFF5 and BIFF8 (code page, shared texts, sheet offsets and names, active sheet),
 * then reads each sheet through readSheet. readWorksheet does the same for the single sheet of
 * BIFF2 to BIFF4. Damage thrown anywhere in the reader is caught in readWorkbookBytes and turned
 * into dao::Error 3274 naming the file.
 */
#include "platform/jet/xlsread.h"
#include "platform/files/filegate.h"

#include "platform/dao/Error.h"
#include "platform/jet/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

// Layouts: the compound file of [MS-CFB] and the BIFF records of [MS-XLS] and the older Excel file format
// descriptions, as summed up in the driver layer's format notes.

namespace jet {

namespace {

// Jet's "External table is not in the expected format."
constexpr int errNotExpectedFormat = 3274;

// Column IV is the last column of every version read here.
constexpr int maxColumns = 256;
// The rows of a sheet: 16,384 up to Excel 5.0 (BIFF2-5), 65,536 from Excel 97 (BIFF8).
constexpr int maxRowsBiff5 = 16384;
constexpr int maxRowsBiff8 = 65536;
// A sheet spans at most one cell of its rows and columns per byte of the workbook stream that holds it (every
// cell record takes several), and never fewer than this many: a damaged record far out cannot make the
// reader, or the comma-delimited copy, hold millions of empty cells.
constexpr qint64 minCellBudget = 16384;

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    // The reason follows the file's name, which is shown with native separators.
    throw dao::Error(errNotExpectedFormat,
                     QStringLiteral("Cannot read the workbook '%1': %2.").arg(QDir::toNativeSeparators(path), reason));
}

// Thrown inside the reader where the file's name is not at hand; readWorkbookBytes adds it.
struct Damage {
    QString reason;
    bool encrypted = false;
};

[[noreturn]] void damaged(const QString& what)
{
    throw Damage{what};
}

[[noreturn]] void encrypted()
{
    // Carries no reason; readWorkbookBytes gives its own message for an encrypted file.
    throw Damage{{}, true};
}

quint16 u16(const char* p)
{
    // Little-endian: the bytes 0x34 0x12 read as 0x1234. The caller must make sure both bytes lie
    // inside its data.
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

quint32 u32(const char* p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

double f64(const char* p)
{
    // The eight little-endian bytes are an IEEE double. Copying the bits with memcpy reads them as
    // one without type punning.
    quint64 bits = quint64(u32(p)) | quint64(u32(p + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// ---- 8-bit texts ------------------------------------------------------------------------------------------

// The code page a CODEPAGE record names, in the numbering the decoder knows.
int codepageOf(quint16 cv)
{
    switch (cv) {
    case 0x8001:  // "Windows ANSI" of Excel 2.x and 3.0
        return 1252;
    case 0x8000:  // Apple Roman
        return 10000;
    default:
        // Any other value is passed on as the code page number itself.
        return cv;
    }
}

// ---- The compound file --------------------------------------------------------------------------------------

constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 noStream = 0xFFFFFFFF;
// The eight bytes a compound file begins with, compared against the file's start in
// readWorkbookBytes.
const char cfbSignature[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                              char(0xA1), char(0xB1), char(0x1A), char(0xE1)};

class CompoundFile {
public:
    // Holds a reference to the file's bytes, which must outlive the object. The header fields are
    // read once here, and every later read goes through sectors and fat.
    explicit CompoundFile(const QByteArray& file) : f(file)
    {
        if (f.size() < 512)
            damaged(QStringLiteral("the file ends inside its header"));
        const char* h = f.constData();
        const int shift = u16(h + 0x1E);
        // A shift of 9 or 12 gives sectors of 512 or 4,096 bytes.
        if (shift != 9 && shift != 12)
            damaged(QStringLiteral("its header gives an unknown sector size"));
        sectorSize = 1 << shift;
        const int miniShift = u16(h + 0x20);
        // The mini sector must be smaller than a sector: a shift of 6 with 512-byte sectors gives
        // 64 bytes.
        if (miniShift < 1 || miniShift >= shift)
            damaged(QStringLiteral("its header gives an unknown mini sector size"));
        miniSectorSize = 1 << miniShift;
        version = u16(h + 0x1A);
        miniCutoff = u32(h + 0x38);
        readFat(u32(h + 0x2C), u32(h + 0x44), u32(h + 0x48));
        // The directory is read as its whole chain, and each 128 bytes of it is one entry.
        directory = chain(u32(h + 0x30), -1);
        miniFatStart = u32(h + 0x3C);
    }

    // The stream of this name among the root storage's children (names compare without regard to case).
    std::optional<QByteArray> stream(const QString& name)
    {
        const int entries = int(directory.size() / 128);
        // Entry 0 must be the root, whose type byte at 0x42 is 5.
        if (entries == 0 || quint8(directory[0x42]) != 5)
            damaged(QStringLiteral("its directory has no root entry"));
        // The root's children form a tree through the left and right sibling links.
        std::vector<quint32> pending{u32(entry(0) + 0x4C)};
        std::vector<bool> seen(size_t(entries), false);
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            if (id == noStream)
                continue;
            if (id >= quint32(entries) || seen[id])
                damaged(QStringLiteral("its directory is damaged"));
            seen[id] = true;
            const char* e = entry(int(id));
            pending.push_back(u32(e + 0x44));
            pending.push_back(u32(e + 0x48));
            const int nameBytes = u16(e + 0x40);
            // Only stream entries, of type 2, are compared. The name length in bytes counts the
            // closing NUL, so "Book" is stored as 10 bytes and compared as 4 characters.
            if (quint8(e[0x42]) != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) == 0)
                return read(e);
        }
        return std::nullopt;
    }

private:
    const QByteArray& f;
    int sectorSize = 512;
    int miniSectorSize = 64;
    int version = 3;
    quint32 miniCutoff = 4096;
    quint32 miniFatStart = endOfChain;
    std::vector<quint32> fat;
    QByteArray directory;

    const char* entry(int i) const { return directory.constData() + qsizetype(i) * 128; }

    const char* sector(quint32 n) const
    {
        // Sector n starts one sector in, past the header. With 512-byte sectors, sector 0 is at
        // byte 512 and sector 3 at byte 2,048.
        const qint64 at = (qint64(n) + 1) * sectorSize;
        if (at + sectorSize > f.size())
            damaged(QStringLiteral("it is cut short (sector %1 lies past its end)").arg(n));
        return f.constData() + at;
    }

    void readFat(quint32 fatSectors, quint32 difatStart, quint32 difatSectors)
    {
        const qint64 sectorsInFile = f.size() / sectorSize;
        // The count is checked first, so the list below cannot be made to grow beyond what the
        // file holds.
        if (fatSectors > quint32(sectorsInFile))
            damaged(QStringLiteral("its header names more allocation sectors than the file holds"));
        std::vector<quint32> fatSectorList;
        // The header lists up to 109 allocation sector numbers at 0x4C; any more come from a chain
        // of further sectors.
        for (int i = 0; i < 109 && fatSectorList.size() < fatSectors; ++i)
            fatSectorList.push_back(u32(f.constData() + 0x4C + 4 * i));
        quint32 next = difatStart;
        // Each further sector holds sectorSize / 4 - 1 numbers, and its last word names the next
        // such sector. With 512-byte sectors that is 127 numbers per sector.
        const int perDifat = sectorSize / 4 - 1;
        for (quint32 k = 0; fatSectorList.size() < fatSectors; ++k) {
            // k is bounded both by the header's count and by the sectors in the file, and next
            // must not be one of the three highest values. A looping or cut chain therefore ends
            // in damage.
            if (k >= difatSectors || next >= endOfChain - 1 || k > quint32(sectorsInFile))
                damaged(QStringLiteral("its allocation table is incomplete"));
            const char* s = sector(next);
            for (int i = 0; i < perDifat && fatSectorList.size() < fatSectors; ++i)
                fatSectorList.push_back(u32(s + 4 * i));
            next = u32(s + 4 * perDifat);
        }
        // fat holds every entry of every listed sector in order, so fat[n] is the sector that
        // follows sector n.
        fat.reserve(size_t(fatSectors) * size_t(sectorSize / 4));
        for (quint32 n : fatSectorList) {
            const char* s = sector(n);
            for (int i = 0; i < sectorSize / 4; ++i)
                fat.push_back(u32(s + 4 * i));
        }
    }

    // The bytes of a chain in the allocation table: `size` of them, or the whole chain when size is -1.
    QByteArray chain(quint32 start, qint64 size) const
    {
        QByteArray out;
        if (size >= 0)
            out.reserve(qsizetype(std::min<qint64>(size, f.size())));
        quint32 n = start;
        size_t steps = 0;
        while (n != endOfChain && (size < 0 || out.size() < size)) {
            // steps bounds the walk by the table's length, so a chain that loops is damage rather
            // than an endless read.
            if (n >= fat.size() || ++steps > fat.size())
                damaged(QStringLiteral("a sector chain is broken"));
            const char* s = sector(n);
            // The last sector is cut to what size still needs; with size -1, every sector is taken
            // whole.
            const qint64 take = size < 0 ? sectorSize : std::min<qint64>(sectorSize, size - out.size());
            out.append(s, qsizetype(take));
            n = fat[n];
        }
        if (size >= 0 && out.size() < size)
            damaged(QStringLiteral("a stream ends before its stated size"));
        return out;
    }

    QByteArray read(const char* e)
    {
        const quint32 start = u32(e + 0x74);
        qint64 size = u32(e + 0x78);
        // Only version 4 files use the high word at 0x7C; in version 3 it is ignored.
        if (version >= 4)
            size |= qint64(u32(e + 0x7C)) << 32;
        if (size > f.size())
            damaged(QStringLiteral("a stream is larger than the file"));
        // A stream at or above the cutoff lies in ordinary sectors; a smaller one lies in the mini
        // stream.
        if (size >= miniCutoff)
            return chain(start, size);
        // A small stream lives in the mini stream: the root's chain, cut into mini sectors.
        const char* root = entry(0);
        qint64 rootSize = u32(root + 0x78);
        if (version >= 4)
            rootSize |= qint64(u32(root + 0x7C)) << 32;
        if (rootSize > f.size())
            damaged(QStringLiteral("the mini stream is larger than the file"));
        // Both the mini stream and its allocation table are read in full on every call for a small
        // stream.
        const QByteArray mini = chain(u32(root + 0x74), rootSize);
        const QByteArray miniFatBytes = chain(miniFatStart, -1);
        const size_t miniFatSize = size_t(miniFatBytes.size() / 4);
        QByteArray out;
        out.reserve(qsizetype(size));
        quint32 n = start;
        size_t steps = 0;
        while (out.size() < size) {
            if (n >= miniFatSize || ++steps > miniFatSize)
                damaged(QStringLiteral("a mini sector chain is broken"));
            // Mini sectors are counted from the start of the mini stream, with no header before
            // them: mini sector 3 of 64 bytes starts at byte 192.
            const qint64 at = qint64(n) * miniSectorSize;
            const qint64 take = std::min<qint64>(miniSectorSize, size - out.size());
            if (at + take > mini.size())
                damaged(QStringLiteral("a mini sector lies past the mini stream"));
            out.append(mini.constData() + at, qsizetype(take));
            n = u32(miniFatBytes.constData() + 4 * n);
        }
        return out;
    }
};

// ---- Records ------------------------------------------------------------------------------------------------

struct Record {
    quint16 id = 0;
    // Points into the stream that RecordStream reads, and is valid only as long as that stream is.
    const char* data = nullptr;
    int size = 0;
    qsizetype at = 0;  // where the record's header lies in the stream
};

class RecordStream {
public:
    // Keeps a reference to the stream; every record it gives points into it.
    RecordStream(const QByteArray& s, qsizetype from) : s(s), pos(from) {}

    // The next record; false at the end of the stream.
    bool next(Record& r)
    {
        if (pos >= s.size())
            return false;
        // Each record is a 16-bit id and a 16-bit size, followed by size bytes. A header or body
        // cut off at the end is damage, while ending exactly at a record's end is the normal end.
        if (pos + 4 > s.size())
            damaged(QStringLiteral("it is cut short inside a record"));
        r.at = pos;
        r.id = u16(s.constData() + pos);
        r.size = u16(s.constData() + pos + 2);
        if (pos + 4 + r.size > s.size())
            damaged(QStringLiteral("it is cut short inside a record"));
        r.data = s.constData() + pos + 4;
        pos += 4 + r.size;
        return true;
    }

    // The next record if it is a CONTINUE, leaving the stream where it was otherwise.
    bool nextContinue(Record& r)
    {
        const qsizetype keep = pos;
        // 0x003C is CONTINUE. At the end of the stream, or on any other record, pos is put back so
        // the next call to next returns that record again.
        if (next(r) && r.id == 0x003C)
            return true;
        pos = keep;
        return false;
    }

private:
    const QByteArray& s;
    qsizetype pos;
};

void need(const Record& r, int bytes)
{
    // The message names the record id in four hex digits, as in "record 0x0203 is too short".
    if (r.size < bytes)
        damaged(QStringLiteral("record 0x%1 is too short").arg(r.id, 4, 16, QLatin1Char('0')));
}

// A record's data with that of the CONTINUE records after it, read as one: texts of BIFF8 whose characters run
// into a CONTINUE go on there after a new flags byte.
class Continued {
public:
    // Takes in every CONTINUE right after first, so the stream moves past them. The views point
    // into the stream's bytes.
    Continued(const Record& first, RecordStream& stream)
    {
        parts.push_back(QByteArrayView(first.data, first.size));
        Record c;
        while (stream.nextContinue(c))
            parts.push_back(QByteArrayView(c.data, c.size));
    }
    // A single view with no CONTINUE after it, for a text that must lie inside one record.
    explicit Continued(QByteArrayView only) { parts.push_back(only); }

    bool atEnd()
    {
        // Empty parts are skipped first, so a trailing empty CONTINUE does not count as data left.
        skipEmptyParts();
        return part >= parts.size();
    }

    quint8 byte()
    {
        skipEmptyParts();
        if (part >= parts.size())
            damaged(QStringLiteral("a text runs past the end of its record"));
        // Plain bytes run from one part into the next with no flags byte between them. Only
        // characters() reads a new flags byte at the start of a part.
        return quint8(parts[part][pos++]);
    }
    quint16 word() { return quint16(byte() | byte() << 8); }
    quint32 dword() { return quint32(word()) | quint32(word()) << 16; }
    void skip(quint64 n)
    {
        while (n > 0) {
            skipEmptyParts();
            if (part >= parts.size())
                damaged(QStringLiteral("a text runs past the end of its record"));
            const quint64 here = std::min<quint64>(n, quint64(parts[part].size() - pos));
            pos += qsizetype(here);
            n -= here;
        }
    }

    // A BIFF8 text: count of characters, flags, formatting runs and extra data as the flags say.
    QString unicodeText(bool shortCount = false)
    {
        // shortCount reads a one-byte count. Flags bit 0 means two-byte characters, bit 3 adds a
        // word of run count and bit 2 a dword of extra size, read in that order before the
        // characters. For example, count 3 with flags 0x01 reads six bytes of UTF-16.
        const int count = shortCount ? byte() : word();
        const quint8 flags = byte();
        const quint16 runs = (flags & 0x08) ? word() : 0;
        const quint32 extra = (flags & 0x04) ? dword() : 0;
        QString text = characters(count, flags & 0x01);
        // Each formatting run takes four bytes. The runs and the extra data are skipped after the
        // characters, and either may cross into a CONTINUE.
        skip(quint64(runs) * 4);
        skip(extra);
        return text;
    }

    // An 8-bit text of BIFF2-5: its count (one or two bytes), then the bytes.
    QByteArray bytes(int count)
    {
        QByteArray out;
        out.reserve(count);
        for (int i = 0; i < count; ++i)
            out.append(char(byte()));
        return out;
    }

private:
    std::vector<QByteArrayView> parts;
    size_t part = 0;
    qsizetype pos = 0;

    void skipEmptyParts()
    {
        while (part < parts.size() && pos >= parts[part].size()) {
            ++part;
            pos = 0;
        }
    }

    QString characters(int count, bool wide)
    {
        QString out;
        out.reserve(count);
        while (out.size() < count) {
            // A part used up before the text is whole means the text goes on in the next part.
            // That part's first byte gives the width anew, so a text may switch between one and
            // two bytes per character at a CONTINUE.
            if (part < parts.size() && pos >= parts[part].size()) {
                // The characters go on in the next CONTINUE, after a flags byte of their own.
                ++part;
                pos = 0;
                if (part >= parts.size() || parts[part].isEmpty())
                    damaged(QStringLiteral("a text runs past the end of its record"));
                wide = quint8(parts[part][pos++]) & 0x01;
            }
            if (part >= parts.size())
                damaged(QStringLiteral("a text runs past the end of its record"));
            const QByteArrayView p = parts[part];
            if (wide) {
                while (out.size() < count && pos + 2 <= p.size()) {
                    out.append(QChar(u16(p.data() + pos)));
                    pos += 2;
                }
                // A two-byte character cannot be split between two parts.
                if (out.size() < count && pos + 1 == p.size())
                    damaged(QStringLiteral("a text is split inside a character"));
            } else {
                while (out.size() < count && pos < p.size())
                    out.append(QChar(quint8(p[pos++])));  // the low bytes of UTF-16: Latin-1
            }
        }
        return out;
    }
};

double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        // When bit 1 is set, the top 30 bits are a signed integer, shifted down with its sign
        // kept.
        v = double(qint32(rk) >> 2);
    } else {
        // Otherwise the top 30 bits are the top of a double whose other bits are all zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    // Bit 0 set divides the value by 100: (150 << 2) | 3 = 603 gives 1.5, while (3 << 2) | 2 = 14
    // gives 3.
    return (rk & 0x01) ? v / 100 : v;
}

// ---- Sheets -------------------------------------------------------------------------------------------------

enum class Biff { v2, v3, v4, v5, v8 };

class SheetBuilder {
public:
    // The cell budget is the stream's size in bytes, but never less than minCellBudget.
    SheetBuilder(int maxRows, qint64 streamSize) : maxRows_(maxRows), budget_(std::max(streamSize, minCellBudget)) {}

    void set(int row, int col, dao::Variant v)
    {
        if (col >= maxColumns)
            damaged(QStringLiteral("a cell lies past column IV"));
        if (row >= maxRows_)
            damaged(QStringLiteral("a cell lies past row %1").arg(maxRows_));
        // A Null or an empty text clears a cell that is already there but never grows the rows, so
        // empty cells cost nothing.
        if (v.isNull() || (v.type() == dao::Variant::Type::Text && v.toString().isEmpty())) {
            clear(row, col);
            return;
        }
        // Checked before anything is allocated for the cell.
        const qint64 spanRows = std::max<qint64>(rows.size(), row + 1);
        const qint64 spanColumns = std::max(usedColumns_, col + 1);
        // The check is on the rectangle the sheet would span. With a budget of 20,000 and fewer
        // than 1,000 rows held, a cell at row 999, column 30 spans 1,000 × 31 = 31,000 cells and
        // is refused.
        if (spanRows * spanColumns > budget_)
            damaged(QStringLiteral("its cells span %1 rows and %2 columns, more than a file of its size holds")
                        .arg(spanRows)
                        .arg(spanColumns));
        // usedColumns_ only grows, even if cells are cleared later. Rows stay ragged until finish.
        usedColumns_ = spanColumns;
        if (size_t(row) >= rows.size())
            rows.resize(size_t(row) + 1);
        auto& r = rows[size_t(row)];
        if (size_t(col) >= r.size())
            r.resize(size_t(col) + 1);
        r[size_t(col)] = std::move(v);
    }

    Sheet finish(QString name)
    {
        Sheet sheet;
        sheet.name = std::move(name);
        // Trailing all-Null rows are dropped and leading ones kept. columns is one past the last
        // non-Null cell of any row, and every row is padded or cut to it. A sheet with no values
        // has no rows and zero columns.
        while (!rows.empty() && rowEmpty(rows.back()))
            rows.pop_back();
        for (const auto& r : rows)
            for (size_t c = r.size(); c > 0; --c)
                if (!r[c - 1].isNull()) {
                    sheet.columns = std::max(sheet.columns, int(c));
                    break;
                }
        for (auto& r : rows)
            r.resize(size_t(sheet.columns));
        sheet.rows = std::move(rows);
        return sheet;
    }

private:
    std::vector<std::vector<dao::Variant>> rows;
    int maxRows_;
    qint64 budget_;
    int usedColumns_ = 0;

    void clear(int row, int col)
    {
        if (size_t(row) < rows.size() && size_t(col) < rows[size_t(row)].size())
            rows[size_t(row)][size_t(col)] = dao::Variant();
    }
    static bool rowEmpty(const std::vector<dao::Variant>& r)
    {
        return std::all_of(r.begin(), r.end(), [](const dao::Variant& v) { return v.isNull(); });
    }
};

struct Globals {
    Biff biff = Biff::v8;
    int codepage = 1252;
    std::vector<QString> sst;
};

// The value a formula stored: a number, a boolean, a text still to come (STRING), or nothing.
struct FormulaResult {
    dao::Variant value;
    // True when the cell's text is in the STRING record that follows the formula.
    bool textFollows = false;
};

FormulaResult formulaResult(const char* r)
{
    // When bytes 6 and 7 of the eight-byte result are not 0xFFFF, the eight bytes are the double,
    // which gives Null if it is not finite.
    if (u16(r + 6) != 0xFFFF) {
        const double d = f64(r);
        return {std::isfinite(d) ? dao::Variant(d) : dao::Variant(), false};
    }
    switch (quint8(r[0])) {
    case 0:
        return {{}, true};
    case 1:
        // Type 1 is a boolean, with its value in byte 2.
        return {dao::Variant(r[2] != 0), false};
    default:  // 2 an error value, 3 an empty text
        return {{}, false};
    }
}

// Reads one sheet's records from its BOF up to the matching EOF.
Sheet readSheet(const QByteArray& stream, qsizetype bof, const Globals& g, const QString& name)
{
    RecordStream records(stream, bof);
    Record r;
    // Any BOF, of whatever version, has 0x09 in its low byte.
    if (!records.next(r) || (r.id & 0xFF) != 0x09)
        damaged(QStringLiteral("the sheet \"%1\" does not begin where the workbook says").arg(name));
    const bool biff8 = g.biff == Biff::v8;
    const bool biff2 = g.biff == Biff::v2;
    const int maxRows = biff8 ? maxRowsBiff8 : maxRowsBiff5;
    // The budget comes from the whole workbook stream, not just from this sheet's records.
    SheetBuilder cells(maxRows, stream.size());
    auto text8 = [&](QByteArrayView bytes) { return decode(bytes, g.codepage); };
    int pendingRow = -1, pendingCol = 0;  // the formula cell whose text the next STRING holds
    int depth = 0;                        // charts embedded in the sheet have BOF and EOF of their own

    while (true) {
        if (!records.next(r))
            damaged(QStringLiteral("the sheet \"%1\" has no end").arg(name));
        // Each nested BOF is matched by an EOF (0x000A). Only the EOF at depth 0 ends the sheet,
        // and records inside a nested part are skipped.
        if (r.id == 0x0809 || r.id == 0x0409 || r.id == 0x0209 || r.id == 0x0009) {
            ++depth;
            continue;
        }
        if (r.id == 0x000A) {
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        if (r.id == 0x002F)
            encrypted();
        // Any cell record drops a pending formula, so a STRING counts only when it comes right
        // after its formula. The formula record sets the pending cell again below.
        const bool cell =
            r.size >= 4 &&
            (r.id == 0x0002 || r.id == 0x0003 || r.id == 0x0004 || r.id == 0x0005 || r.id == 0x0006 || r.id == 0x0203 ||
             r.id == 0x0204 || r.id == 0x0205 || r.id == 0x027E || r.id == 0x00BD || r.id == 0x00D6 || r.id == 0x00FD ||
             r.id == 0x0206 || r.id == 0x0406 || r.id == 0x0001 || r.id == 0x0201 || r.id == 0x00BE);
        if (cell)
            pendingRow = -1;
        const int row = r.size >= 4 ? u16(r.data) : 0;
        const int col = r.size >= 4 ? u16(r.data + 2) : 0;
        switch (r.id) {
        case 0x0000:    // DIMENSIONS (BIFF2)
        case 0x0200: {  // DIMENSIONS: first row, last row + 1, first column, last column + 1
            // 0x0000 is a DIMENSIONS record only in BIFF2; in other versions it is passed over.
            if (r.id == 0x0000 && !biff2)
                break;
            // BIFF8 gives a 32-bit last row when the record has at least 12 bytes. The dimensions
            // are only checked against the limits; they do not size the sheet.
            const bool wide = biff8 && r.size >= 12;
            need(r, wide ? 12 : 8);
            const qint64 rowEnd = wide ? qint64(u32(r.data + 4)) : qint64(u16(r.data + 2));
            const int columnEnd = wide ? u16(r.data + 10) : u16(r.data + 6);
            if (rowEnd > maxRows)
                damaged(QStringLiteral("its dimensions run past row %1").arg(maxRows));
            if (columnEnd > maxColumns)
                damaged(QStringLiteral("its dimensions run past column IV"));
            break;
        }
        case 0x0002:  // INTEGER (BIFF2)
            need(r, 9);
            // The three bytes between the column and the value are passed over, and BIFF2 integers
            // are read unsigned.
            cells.set(row, col, dao::Variant(double(u16(r.data + 7))));
            break;
        case 0x0003:  // NUMBER (BIFF2)
            need(r, 15);
            cells.set(row, col, dao::Variant(f64(r.data + 7)));
            break;
        case 0x0203:  // NUMBER
            need(r, 14);
            cells.set(row, col, dao::Variant(f64(r.data + 6)));
            break;
        case 0x0004: {  // LABEL (BIFF2)
            need(r, 8);
            const int n = quint8(r.data[7]);
            need(r, 8 + n);
            cells.set(row, col, text8(QByteArrayView(r.data + 8, n)));
            break;
        }
        case 0x0204:    // LABEL
        case 0x00D6: {  // RSTRING
            need(r, 8);
            if (biff8) {
                // A BIFF8 label's text starts at offset 6, after row, column and two more bytes,
                // and must lie within this record.
                Continued c(QByteArrayView(r.data + 6, r.size - 6));
                cells.set(row, col, c.unicodeText());
            } else {
                const int n = u16(r.data + 6);
                need(r, 8 + n);
                cells.set(row, col, text8(QByteArrayView(r.data + 8, n)));
            }
            break;
        }
        case 0x00FD: {  // LABELSST
            need(r, 10);
            const quint32 i = u32(r.data + 6);
            // An index beyond the shared texts read from the globals is damage, not an empty cell.
            if (i >= g.sst.size())
                damaged(QStringLiteral("a cell refers to a shared text the workbook does not have"));
            cells.set(row, col, g.sst[i]);
            break;
        }
        case 0x027E:  // RK
            need(r, 10);
            cells.set(row, col, dao::Variant(rkValue(u32(r.data + 6))));
            break;
        case 0x00BD: {  // MULRK
            need(r, 6);
            // After the row and first column come six-byte entries, each two skipped bytes and a
            // four-byte RK, for consecutive columns. The two bytes left over at the end are not
            // read. A record of 24 bytes gives 3 cells, at col, col + 1 and col + 2.
            const int n = (r.size - 6) / 6;
            for (int i = 0; i < n; ++i)
                cells.set(row, col + i, dao::Variant(rkValue(u32(r.data + 4 + 6 * i + 2))));
            break;
        }
        case 0x0005:    // BOOLERR (BIFF2)
        case 0x0205: {  // BOOLERR
            const int at = r.id == 0x0005 ? 7 : 6;
            need(r, at + 2);
            // A non-zero second byte marks an error value, which gives Null; otherwise the first
            // byte is the boolean.
            cells.set(row, col, r.data[at + 1] ? dao::Variant() : dao::Variant(r.data[at] != 0));
            break;
        }
        case 0x0006:    // FORMULA (BIFF2, BIFF5, BIFF8)
        case 0x0206:    // FORMULA (BIFF3)
        case 0x0406: {  // FORMULA (BIFF4)
            // The result lies after row, column and the bytes that follow them: at offset 7 in
            // BIFF2 and 6 otherwise.
            const int at = biff2 ? 7 : 6;
            need(r, at + 8);
            FormulaResult result = formulaResult(r.data + at);
            cells.set(row, col, result.value);
            if (result.textFollows) {
                pendingRow = row;
                pendingCol = col;
            }
            break;
        }
        case 0x0007:    // STRING (BIFF2)
        case 0x0207: {  // STRING
            // A STRING with no formula waiting for it is ignored.
            if (pendingRow < 0)
                break;
            QString text;
            if (r.id == 0x0007) {
                need(r, 1);
                const int n = quint8(r.data[0]);
                need(r, 1 + n);
                text = text8(QByteArrayView(r.data + 1, n));
            } else if (biff8) {
                // A BIFF8 formula text may go on into CONTINUE records, which this takes from the
                // stream.
                Continued c(r, records);
                text = c.unicodeText();
            } else {
                need(r, 2);
                const int n = u16(r.data);
                need(r, 2 + n);
                text = text8(QByteArrayView(r.data + 2, n));
            }
            cells.set(pendingRow, pendingCol, text);
            pendingRow = -1;
            break;
        }
        default:
            break;
        }
    }
    return cells.finish(name);
}

// A worksheet of Excel 2.x to 4.0: one bare record stream, one sheet.
Workbook readWorksheet(const QByteArray& stream, Biff biff, const QString& path)
{
    Workbook book;
    Globals g;
    g.biff = biff;
    // The code page and the password record come before the cells, but look at them first in any case.
    RecordStream scan(stream, 0);
    Record r;
    // The scan stops at the first EOF. A stream without one is scanned to its end without error,
    // and readSheet then reports it.
    while (scan.next(r) && r.id != 0x000A) {
        if (r.id == 0x002F)
            encrypted();
        if (r.id == 0x0042 && r.size >= 2)
            g.codepage = codepageOf(u16(r.data));
    }
    book.codepage = g.codepage;
    // The sheet takes the file's name without its extension, or Sheet1 when that is empty.
    const QString name = QFileInfo(path).completeBaseName();
    book.sheets.push_back(readSheet(stream, 0, g, name.isEmpty() ? QStringLiteral("Sheet1") : name));
    return book;
}

// A workbook of Excel 5.0 to 2003: the globals (code page, shared texts, sheets, active sheet), then each sheet.
Workbook readBook(const QByteArray& stream)
{
    RecordStream records(stream, 0);
    Record r;
    if (!records.next(r) || r.id != 0x0809 || r.size < 4)
        damaged(QStringLiteral("its workbook stream does not begin with a BOF record"));
    Globals g;
    // A BOF version of 0x0600 or more is BIFF8, and anything less is BIFF5. Texts count as UTF-16
    // (1200) in BIFF8 and 1252 in BIFF5 until a code page record says otherwise.
    g.biff = u16(r.data) >= 0x0600 ? Biff::v8 : Biff::v5;
    g.codepage = g.biff == Biff::v8 ? 1200 : 1252;
    struct Bound {
        quint32 offset;
        QByteArray rawName;  // BIFF5: 8-bit, decoded once the code page is known
        QString name;
    };
    std::vector<Bound> bounds;
    int active = 0;
    bool window1 = false;
    while (true) {
        if (!records.next(r))
            damaged(QStringLiteral("its workbook globals have no end"));
        if (r.id == 0x000A)
            break;
        switch (r.id) {
        case 0x002F:
            // encrypted() never returns, so this case does not run on into the code page case.
            encrypted();
        case 0x0042:
            need(r, 2);
            g.codepage = codepageOf(u16(r.data));
            break;
        case 0x003D:
            // Only the first such record with at least 12 bytes counts; its word at offset 10 is
            // the active sheet's index.
            if (!window1 && r.size >= 12) {
                active = u16(r.data + 10);
                window1 = true;
            }
            break;
        case 0x0085: {
            need(r, 7);
            // Each of these records gives the offset of a sheet's BOF in the stream and, from byte
            // 6 on, the sheet's name.
            Bound b{u32(r.data), {}, {}};
            if (g.biff == Biff::v8) {
                Continued c(QByteArrayView(r.data + 6, r.size - 6));
                b.name = c.unicodeText(true);
            } else {
                const int n = quint8(r.data[6]);
                need(r, 7 + n);
                // BIFF5 names are kept as bytes, since the code page record may come after them.
                b.rawName = QByteArray(r.data + 7, n);
            }
            bounds.push_back(std::move(b));
            break;
        }
        case 0x00FC: {
            need(r, 8);
            Continued c(r, records);
            c.dword();  // the count of cells that use them
            const quint32 unique = c.dword();
            // The reservation is capped at the stream's size, and the loop also stops when the
            // data runs out. A damaged count therefore cannot allocate or read beyond the records.
            g.sst.reserve(std::min<size_t>(unique, size_t(stream.size())));
            for (quint32 i = 0; i < unique && !c.atEnd(); ++i)
                g.sst.push_back(c.unicodeText());
            break;
        }
        default:
            break;
        }
    }
    Workbook book;
    book.codepage = g.codepage;
    for (Bound& b : bounds) {
        if (g.biff == Biff::v5)
            b.name = decode(b.rawName, g.codepage);
        // An offset past the stream is damage. An offset inside it must still point at a BOF,
        // which readSheet checks.
        if (b.offset >= quint32(stream.size()))
            damaged(QStringLiteral("the sheet \"%1\" lies past the end of the workbook").arg(b.name));
        book.sheets.push_back(readSheet(stream, b.offset, g, b.name));
    }
    if (book.sheets.empty())
        damaged(QStringLiteral("the workbook has no sheets"));
    // An active index beyond the sheets falls back to the first sheet.
    book.active = active < int(book.sheets.size()) ? active : 0;
    return book;
}

}  // namespace

Workbook readWorkbookBytes(const QByteArray& bytes, const QString& path)
{
    try {
        if (bytes.isEmpty())
            refuse(path, QStringLiteral("the file is empty"));
        // A ZIP signature means the newer format, which this reader does not take.
        if (bytes.startsWith("PK\x03\x04"))
            refuse(path, QStringLiteral("it is an Excel 2007 or later workbook (.xlsx), not an .xls file; save it "
                                        "in the Excel 97-2003 format and try again"));
        if (bytes.startsWith(QByteArrayView(cfbSignature, 8))) {
            CompoundFile cfb(bytes);
            // Workbook is tried before Book, and the first one that exists is read as the workbook
            // stream.
            for (const QString& name : {QStringLiteral("Workbook"), QStringLiteral("Book")})
                if (std::optional<QByteArray> stream = cfb.stream(name))
                    return readBook(*stream);
            if (cfb.stream(QStringLiteral("EncryptedPackage")))
                refuse(path,
                       QStringLiteral("it is an Excel 2007 or later workbook protected by a password (encrypted)"));
            refuse(path, QStringLiteral("it is a compound document that holds no Excel workbook"));
        }
        // A bare stream: the first record's id and size, and the type word at offset 6, which the
        // code takes as a worksheet for the three values listed.
        if (bytes.size() >= 8) {
            const quint16 id = u16(bytes.constData());
            const quint16 size = u16(bytes.constData() + 2);
            const quint16 type = u16(bytes.constData() + 6);
            const bool worksheet = type == 0x0010 || type == 0x0020 || type == 0x0040;
            if (id == 0x0009 && size >= 4 && worksheet)
                return readWorksheet(bytes, Biff::v2, path);
            if (id == 0x0209 && size >= 6 && worksheet)
                return readWorksheet(bytes, Biff::v3, path);
            if (id == 0x0409 && size >= 6 && worksheet)
                return readWorksheet(bytes, Biff::v4, path);
            // The same BOF with type 0x0100 is refused as an Excel 4.0 workbook.
            if (id == 0x0409 && size >= 6 && type == 0x0100)
                refuse(path,
                       QStringLiteral("it is an Excel 4.0 workbook; save each sheet as a worksheet and try again"));
            // A bare 0x0809 BOF is read like a workbook stream, without any compound file around
            // it.
            if (id == 0x0809 && size >= 4)
                return readBook(bytes);
        }
        refuse(path, QStringLiteral("it is not an Excel file"));
    } catch (const Damage& d) {  // narrow: the reader's own finding
        if (d.encrypted)
            refuse(path, QStringLiteral("it is protected by a password (encrypted)"));
        refuse(path, QStringLiteral("the file is damaged or incomplete (%1)").arg(d.reason));
    }
}

Workbook readWorkbook(const QString& path)
{
    QFile file(path);
    // A missing file gives dao::errFileNotFound instead of 3274.
    if (!file.exists())
        throw dao::Error(dao::errFileNotFound,
                         QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path)));
    if (!filegate::openForReading(file))
        refuse(path, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    // A read error after opening is refused too, so a partly read file is never parsed.
    if (file.error() != QFileDevice::NoError)
        refuse(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    return readWorkbookBytes(bytes, path);
}

}  // namespace jet

/*
 * Reads, creates and updates dBASE tables with shapelib. Reading and updating load the whole .dbf
 * into a MemFile and let shapelib work on it through SAHooks, so the disk is read once and, for an
 * update, written once with writeFileWhole; creating goes straight to disk. The code page comes
 * from the language driver byte at offset 29 and serves field names and text values in both
 * directions. readDbf skips deleted records, and its recordIndex maps each returned row to its
 * record number in the file.
 */
#include "platform/jet/dbase.h"
#include "platform/files/filegate.h"

#include "platform/dao/Error.h"
#include "platform/jet/codepage.h"
#include "platform/jet/delimited.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <shapefil.h>

namespace jet {
namespace {

// Closes a shapelib handle when its DbfHandle leaves scope, including when an error is thrown.
struct DbfCloser {
    void operator()(DBFInfo* h) const
    {
        if (h)
            DBFClose(h);
    }
};
using DbfHandle = std::unique_ptr<DBFInfo, DbfCloser>;

// Maps the language driver byte to a code page; unknown bytes read as 1252.
int codepageOfDriver(unsigned ldid)
{
    switch (ldid) {
    case 0x01:
        return 437;
    case 0x02:
        return 850;
    case 0xC8:
        return 1250;
    case 0xC9:
        return 1251;
    case 0xCB:
        return 1253;
    case 0xCA:
        return 1254;
    default:
        return 1252;  // 0x03, 0x57, none and the rest
    }
}

// Only 437 and 850 get their own byte; every other page is written as 0x03, which codepageOfDriver
// reads as 1252.
unsigned driverOfCodepage(int codepage)
{
    switch (codepage) {
    case 437:
        return 0x01;
    case 850:
        return 0x02;
    default:
        return 0x03;
    }
}

// shapelib reads and writes a table in memory through these hooks: the file is read whole once and written
// whole once, instead of a seek and a read or write per record.
struct MemFile {
    QByteArray data;
    qsizetype pos = 0;
};
// Handoff to memOpen, set just before DBFOpenLL and cleared right after, so the pointer never
// outlives the caller's MemFile; thread_local keeps opens on other threads apart.
thread_local MemFile* tOpening = nullptr;  // the file that the next open of a .dbf gets

SAFile memOpen(const char* name, const char* access)
{
    Q_UNUSED(access);
    // The file is handed out once and tOpening cleared, so only the first .dbf open during the
    // call gets it.
    if (!tOpening || !QByteArray(name).toLower().endsWith(".dbf"))
        return nullptr;  // the side file (.cpg)
    MemFile* f = tOpening;
    tOpening = nullptr;
    return reinterpret_cast<SAFile>(f);
}
// Copies as many bytes as remain, up to size times count, and returns whole items: with 40 bytes
// left, a read of 2 items of 32 copies 40 bytes and returns 1.
SAOffset memRead(void* p, SAOffset size, SAOffset count, SAFile file)
{
    auto* f = reinterpret_cast<MemFile*>(file);
    const qsizetype want = qsizetype(size * count);
    const qsizetype got = std::clamp<qsizetype>(f->data.size() - f->pos, 0, want);
    std::memcpy(p, f->data.constData() + f->pos, size_t(got));
    f->pos += got;
    return size ? SAOffset(got) / size : 0;
}
SAOffset memWrite(void* p, SAOffset size, SAOffset count, SAFile file)
{
    auto* f = reinterpret_cast<MemFile*>(file);
    const qsizetype n = qsizetype(size * count);
    // Writing past the end grows the buffer, at least doubling its capacity so that appending
    // record after record stays cheap; a gap left by a seek past the end is zero-filled.
    if (f->pos + n > f->data.size()) {
        if (f->pos + n > f->data.capacity())
            f->data.reserve(std::max(f->pos + n, 2 * f->data.capacity()));
        f->data.resize(f->pos + n, '\0');
    }
    std::memcpy(f->data.data() + f->pos, p, size_t(n));
    f->pos += n;
    return count;
}
SAOffset memSeek(SAFile file, SAOffset offset, int whence)
{
    auto* f = reinterpret_cast<MemFile*>(file);
    const qsizetype base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->data.size();
    f->pos = base + qsizetype(offset);
    return 0;
}
SAOffset memTell(SAFile file)
{
    return SAOffset(reinterpret_cast<MemFile*>(file)->pos);
}
// Flush and close do nothing: the MemFile belongs to the caller, which still needs the bytes after
// the handle closes.
int memFlush(SAFile)
{
    return 0;
}
int memClose(SAFile)
{
    return 0;
}
// Nothing is removed from disk through these hooks.
int memRemove(const char*)
{
    return -1;
}
void memError(const char*) {}
double memAtof(const char* s)
{
    return std::atof(s);
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QString numberText(const DbfField& f, double x)
{
    // Fixed notation with the field's decimals; text longer than the buffer is cut to what it
    // holds, and a formatting error gives empty text.
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", f.decimals, x);
    return QString::fromLatin1(buf, n < 0 ? 0 : std::min<int>(n, int(sizeof buf) - 1));
}

[[noreturn]] void writeFailed(const QString& path, const QString& what)
{
    throw dao::Error(3051,
                     QStringLiteral("Could not write the table '%1': %2.").arg(QDir::toNativeSeparators(path), what));
}

}  // namespace

DbfTable readDbf(const QString& path)
{
    DbfTable t;
    MemFile file;
    {
        QFile f(path);
        if (!filegate::openForReading(f))
            throwUnreadable(path, f.errorString());
        file.data = f.readAll();
        // 32 bytes is the fixed dBASE header, and byte 29 within it is the language driver.
        if (file.data.size() < 32)
            throwUnreadable(path, QStringLiteral("the file is too short for a dBASE table"));
        t.codepage = codepageOfDriver(bytes::u8(file.data, 29));
    }
    SAHooks hooks{memOpen, memRead, memWrite, memSeek, memTell, memFlush, memClose, memRemove, memError, memAtof};
    tOpening = &file;
    DbfHandle h(DBFOpenLL(nativePath(path).constData(), "rb", &hooks));
    tOpening = nullptr;
    if (!h)
        throwUnreadable(path, QStringLiteral("not a dBASE table"));
    const int nf = DBFGetFieldCount(h.get());
    for (int i = 0; i < nf; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(h.get(), i, name, &width, &decimals);
        t.fields.push_back({decode(name, t.codepage), DBFGetNativeFieldType(h.get(), i), width, decimals});
    }
    // Byte 0 of each record is the deletion flag, so fields start at 1: widths 10 and 8 give
    // offsets 1 and 11.
    std::vector<int> offsets;  // of each field in a record, after the deletion flag
    int at = 1;
    for (const DbfField& f : t.fields) {
        offsets.push_back(at);
        at += f.width;
    }
    const int n = DBFGetRecordCount(h.get());
    t.rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        const char* rec = DBFReadTuple(h.get(), r);
        if (!rec)
            throwUnreadable(path, QStringLiteral("record %1 cannot be read").arg(r + 1));
        // A star in the flag byte marks a deleted record, which gets no row; records 0, 1
        // (deleted) and 2 give two rows with recordIndex 0 and 2.
        if (rec[0] == '*')
            continue;
        std::vector<dao::Variant> row(static_cast<size_t>(nf));
        for (int i = 0; i < nf; ++i) {
            const DbfField& f = t.fields[size_t(i)];
            QByteArrayView raw(rec + offsets[size_t(i)], f.width);
            const QByteArrayView text = raw.trimmed();
            switch (f.type) {
            case 'N':
            case 'F': {
                // Blank, or stars and other non-numbers (a Null number of some writers), read as Null.
                double x = 0;
                // from_chars must consume the whole trimmed text: " 12.5 " reads 12.5, while "12a"
                // or an empty field stays Null.
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
                if (!text.isEmpty() && ec == std::errc() && end == text.data() + text.size())
                    row[size_t(i)] = x;
                break;
            }
            case 'D': {
                const QDate d = QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
                if (d.isValid())
                    row[size_t(i)] = d;
                break;
            }
            case 'L':
                // T, t, Y and y read true; F, f, N and n read false; anything else, such as "?" or
                // a blank, stays Null.
                if (!text.isEmpty() && QByteArrayView("TtYy").contains(text[0]))
                    row[size_t(i)] = true;
                else if (!text.isEmpty() && QByteArrayView("FfNn").contains(text[0]))
                    row[size_t(i)] = false;
                break;
            default:
                // Text keeps its leading blanks; only the padding goes.
                while (!raw.isEmpty() && (raw.back() == ' ' || raw.back() == '\0'))
                    raw.chop(1);
                if (!raw.isEmpty())
                    row[size_t(i)] = decode(raw, t.codepage);
            }
        }
        t.rows.push_back(std::move(row));
        t.recordIndex.push_back(r);
    }
    return t;
}

void createDbf(const QString& path, const std::vector<DbfField>& fields, int codepage)
{
    if (!QFileInfo(path).absoluteDir().exists())
        throw dao::Error(3044, QStringLiteral("'%1' is not a valid path: the folder does not exist.")
                                   .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    // Names are measured in encoded bytes, and all are checked before the file is created, so a
    // long name leaves no half-made table.
    for (const DbfField& f : fields)
        if (encode(f.name, codepage).size() > 10)
            throwDoesNotFit(
                QStringLiteral("The field name '%1' is longer than the 10 characters of a dBASE field.").arg(f.name));
    {
        // DBFCreateEx works on disk through shapelib's own I/O, and leaving the block closes the
        // handle.
        DbfHandle h(DBFCreateEx(nativePath(path).constData(),
                                QStringLiteral("LDID/%1").arg(driverOfCodepage(codepage)).toLatin1().constData()));
        if (!h)
            writeFailed(path, QStringLiteral("the file cannot be created"));
        for (const DbfField& f : fields)
            if (DBFAddNativeFieldType(h.get(), encode(f.name, codepage).constData(), f.type, f.width, f.decimals) < 0)
                writeFailed(path, QStringLiteral("the field '%1' cannot be added").arg(f.name));
        const QDate today = QDate::currentDate();
        // The header stores the year as an offset from 1900.
        DBFSetLastModifiedDate(h.get(), today.year() - 1900, today.month(), today.day());
    }
}

// Returns an empty string when v fits f and a message otherwise; Null always fits.
QString dbfValueProblem(const DbfField& f, const dao::Variant& v, int codepage)
{
    if (v.isNull())
        return {};
    switch (f.type) {
    case 'N':
    case 'F': {
        double x = 0;
        if (v.type() == dao::Variant::Type::Text) {
            if (!dao::parseNumber(v.toString(), &x))
                return QStringLiteral("the field '%1' takes numbers, not '%2'").arg(f.name, v.toString());
        } else {
            x = v.toDouble();
        }
        // Plainly narrow enough needs no formatting; near the width the formatted text decides.
        const double digits = std::fabs(x) < 1 ? 1 : std::floor(std::log10(std::fabs(x))) + 1;
        if (std::isfinite(x) && digits + (x < 0) + (f.decimals > 0 ? f.decimals + 1 : 0) < f.width - 1)
            return {};
        const QString text = numberText(f, x);
        if (text.size() > f.width)
            return QStringLiteral("the number %1 is wider than the %2 characters of the field '%3'")
                .arg(text)
                .arg(f.width)
                .arg(f.name);
        return {};
    }
    case 'D':
        if (!v.toDateTime().isValid())
            return QStringLiteral("the field '%1' takes dates, not '%2'").arg(f.name, v.toString());
        return {};
    case 'L':
        return {};
    // Text is measured in bytes of the table's code page, the unit that the field width counts.
    default: {
        const qsizetype n = encode(v.toString(), codepage).size();
        if (n > f.width)
            return QStringLiteral("the text of %1 characters is wider than the %2 of the field '%3'")
                .arg(n)
                .arg(f.width)
                .arg(f.name);
        return {};
    }
    }
}

void writeDbf(const QString& path, const DbfTable& layout, const std::vector<DbfWrite>& writes,
              const std::vector<int>& deleted)
{
    // The whole file is read into memory so shapelib's seeks and writes only touch file.data;
    // nothing reaches disk until writeFileWhole.
    MemFile file;
    {
        // The table's own file, which this write read before and is about to replace: no file a clerk chose.
        QFile original(path);
        if (!original.open(QIODevice::ReadOnly))
            writeFailed(path, original.errorString());
        file.data = original.readAll();
    }
    {
        SAHooks hooks{memOpen, memRead, memWrite, memSeek, memTell, memFlush, memClose, memRemove, memError, memAtof};
        tOpening = &file;
        DbfHandle h(DBFOpenLL(nativePath(path).constData(), "r+b", &hooks));
        tOpening = nullptr;
        if (!h)
            writeFailed(path, QStringLiteral("the table cannot be opened for writing"));
        const int nf = int(layout.fields.size());
        for (const DbfWrite& w : writes) {
            // A negative record appends at the current count, so successive appends in one call
            // take successive record numbers.
            const int rec = w.record >= 0 ? w.record : DBFGetRecordCount(h.get());
            for (int i = 0; i < nf; ++i) {
                const DbfField& f = layout.fields[size_t(i)];
                // Values missing at the end of a short row are written as Null.
                const dao::Variant v = size_t(i) < w.values.size() ? w.values[size_t(i)] : dao::Variant();
                // Text headed for number and date fields is checked first, so parseNumber below
                // only sees text that parses.
                if (v.type() == dao::Variant::Type::Text && (f.type == 'N' || f.type == 'F' || f.type == 'D'))
                    if (const QString problem = dbfValueProblem(f, v, layout.codepage); !problem.isEmpty())
                        throwDoesNotFit(QStringLiteral("A record cannot be written to '%1': %2.")
                                            .arg(QDir::toNativeSeparators(path), problem));
                int ok = 1;
                // On an existing record, Null clears the field with an empty value.
                if (v.isNull()) {
                    if (w.record >= 0)  // a new record is blank already
                        ok = DBFWriteAttributeDirectly(h.get(), rec, i, const_cast<char*>(""));
                } else {
                    switch (f.type) {
                    case 'N':
                    case 'F': {
                        double x = 0;
                        if (v.type() == dao::Variant::Type::Text)
                            dao::parseNumber(v.toString(), &x);
                        else
                            x = v.toDouble();
                        ok = DBFWriteDoubleAttribute(h.get(), rec, i, x);
                        break;
                    }
                    case 'D': {
                        // Dates go in as their yyyyMMdd bytes, and any time of day is dropped.
                        QByteArray date = v.toDateTime().date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                        ok = DBFWriteAttributeDirectly(h.get(), rec, i, date.data());
                        break;
                    }
                    case 'L':
                        ok = DBFWriteLogicalAttribute(h.get(), rec, i, v.toBool() ? 'T' : 'F');
                        break;
                    default:
                        ok =
                            DBFWriteStringAttribute(h.get(), rec, i, encode(v.toString(), layout.codepage).constData());
                    }
                }
                // shapelib returns 0 when it could not store the value whole.
                if (!ok)
                    throwDoesNotFit(QStringLiteral("A record cannot be written to '%1': the value '%2' does not fit "
                                                   "the field '%3'.")
                                        .arg(QDir::toNativeSeparators(path), v.toString(), f.name));
            }
        }
        // Deletions are marked after all writes, so a record that is both written and deleted ends
        // up deleted.
        for (int rec : deleted)
            if (!DBFMarkRecordDeleted(h.get(), rec, 1))
                writeFailed(path, QStringLiteral("record %1 cannot be deleted").arg(rec + 1));
        const QDate today = QDate::currentDate();
        DBFSetLastModifiedDate(h.get(), today.year() - 1900, today.month(), today.day());
    }
    // Runs after the block, because closing the handle lets shapelib flush its pending record and
    // header into file.data through memWrite first.
    writeFileWhole(path, file.data);
}

}  // namespace jet

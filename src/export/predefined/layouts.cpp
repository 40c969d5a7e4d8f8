/*
 * Builds the table of six column layouts once, as a function-local static, and derives from each
 * layout's columns the worksheet header, the Access CREATE TABLE statement, the CSV header lines
 * and the worksheet template files. Each Column has one fixed name per target, or a null pointer
 * plus an index into SessionNames, so that the name comes from the session at export time. nameOf
 * makes that choice for each target. Shared columns are defined once and copied into the layouts,
 * and zeroForNull and schedule derive variants from them. Nothing here changes the table after it
 * is built.
 */
#include "export/predefined/layouts.h"

#include "platform/dao/Database.h"
#include "platform/dao/Error.h"
#include "platform/jet/biff4.h"

#include <QDir>
#include <QFile>

namespace predefined {

namespace {

using V = Value;
using C = Csv;

// Shared columns, copied by value into each layout that lists them. The five names are, in
// Column's order, the query source, the sheet header, the Access column, the CSV field name and
// the CSV caption.
const Column kCpt{"CPT", "CPT", "CPT", "CPT", "CPT", V::Text, C::Quoted};
const Column kMod{"MOD", "Mod", "MOD", "Mod", "Mod", V::Text, C::Quoted};
const Column kDesc{"DESC", "Desc", "DESC", "Desc", "Description", V::Text, C::Quoted};
// The GLOBAL column exists twice, differing only in its CSV form: quoted in layout 0, bare in
// layouts 1 and 3.
const Column kGlobalQuoted{"GLOBAL", "Global", "GLOBAL", "GLOBAL", "GFP", V::Text, C::Quoted};
const Column kGlobalBare{"GLOBAL", "Global", "GLOBAL", "GLOBAL", "GFP", V::Text, C::Bare};
// The source fields NPART and FPART are written under the names QNPART and QFPART in the
// worksheet, the table and the CSV field line.
const Column kNonFacilityFee{"NPART", "QNPART", "QNPART", "QNPART", "Non Facility Par Fee", V::Fee, C::Fee};
const Column kFacilityFee{"FPART", "QFPART", "QFPART", "QFPART", "Facility Par Fee", V::Fee, C::Fee};

// Takes the column by value, so the shared constant keeps nullAsZero false and only the copies in
// the facility RVU layout write a Null as 0 in the CSV.
Column zeroForNull(Column c)
{
    c.nullAsZero = true;
    return c;
}

// A schedule column has fixed source and sheet names but null table, field and caption names, so
// those three come from SessionNames at index name + n. With name 0, S1..S5 map to indices 0..4;
// with name 5, Freq1..Freq5 map to 5..9.
Column schedule(int n, const char* source, int name)
{
    // The worksheet keeps the template's name; the table and the CSV take the session's.
    return {source, source, nullptr, nullptr, nullptr, V::Stored, C::Bare, false, name + n};
}

// Code, modifier and description, then the five schedule columns, then for the frequencies layout
// the five frequency columns. That gives 8 or 13 columns, matching the labels of layouts 4 and 5.
std::vector<Column> schedules(bool frequencies)
{
    static const char* const s[] = {"S1", "S2", "S3", "S4", "S5"};
    static const char* const f[] = {"Freq1", "Freq2", "Freq3", "Freq4", "Freq5"};
    std::vector<Column> cols{kCpt, kMod, kDesc};
    for (int i = 0; i < 5; ++i)
        cols.push_back(schedule(i, s[i], 0));
    if (frequencies)
        for (int i = 0; i < 5; ++i)
            cols.push_back(schedule(i, f[i], 5));
    return cols;
}

// The six layouts are in option order. The two booleans after the columns are csvEmptyLastHeader,
// then csvCaptionLine: only layouts 0 and 2 add the empty last header field, and only layout 5 has
// no caption line.
const std::array<Layout, kLayouts>& table()
{
    static const std::array<Layout, kLayouts> layouts{{
        {"Partipating Fees (Non Facility)",
         "Code, Mod, GFP, Short Description, Fee",
         "exportpre1.xls",
         {kCpt, kMod, kGlobalQuoted, kDesc, kNonFacilityFee},
         true,
         true},
        {"Participating Fees (Non Facility) with RVUs",
         "Code, Mod, Short Description, Work, Practice, Malpractice, Total RVU, Fee, GFP",
         "exportpre2.xls",
         {kCpt,
          kMod,
          kDesc,
          {"WORKZ", "WORKZ", "WORKZ", "WORKZ", "Work RVU", V::Number, C::Number},
          {"NFTPERVU", "NFTPERVU", "NFTPERVU", "NFTPERVU", "Practice Non Facility RVU", V::Number, C::Number},
          {"MRVU", "MRVU", "MRVU", "MRVU", "Mal Practice RVU", V::Number, C::Number},
          {"NFTTOTAL", "NFTTOTAL", "NFTTOTAL", "NFTTOTAL", "Non Facility Total RVUs ", V::Number, C::Number},
          kNonFacilityFee,
          kGlobalBare},
         false,
         true},
        {"Participating Fees (Facility)",
         "Code, Mod, Short Description, Fee",
         "exportpre3.xls",
         {kCpt, kMod, kDesc, kFacilityFee},
         true,
         true},
        {"Participating Fees (Facility) with RVUs",
         "Code, Mod, ShortDescription, Work, Practice, Malpractice, Total RVU, Fee, GFP",
         "exportpre4.xls",
         {kCpt, kMod, kDesc, zeroForNull({"WORKZ", "WORKZ", "WORKZ", "WORKZ", "Work RVU", V::Number, C::Number}),
          zeroForNull({"FTPERVU", "FTPERVU", "FTPERVU", "FTPERVU", "Practice Facility RVU", V::Number, C::Number}),
          zeroForNull({"MRVU", "MRVU", "MRVU", "MRVU", "Mal Practice RVU", V::Number, C::Number}),
          zeroForNull({"FTTOTAL", "FTTOTAL", "FTTOTAL", "FTTOTAL", "Facility Total RVUs", V::Number, C::Number}),
          zeroForNull(kFacilityFee), kGlobalBare},
         false,
         true},
        {"User Defined Fee Schedules", "Code, Mod, Short Descriptions, S1, S2, S3, S4, S5", "exportpre5.xls",
         schedules(false), false, true},
        {"User Defined Fee Schedules and Frequencies",
         "Code, Mod, Short Descriptions, S1, S2, S3, S4, S5, Freq1, Freq2, Freq3, Freq4, Freq5", "exportpre6.xls",
         schedules(true), false, false},
    }};
    return layouts;
}

// Returns the fixed name when the target has one, otherwise the session name at c.name as text.
// Only schedule columns have null names, and each of them carries an index from 0 to 9.
QString nameOf(const Column& c, const char* fixed, const SessionNames& names)
{
    return fixed ? QString::fromLatin1(fixed) : names[std::size_t(c.name)].toString();
}

}  // namespace

// True for layouts 4 and 5 only; every column of the other layouts keeps the default name of -1.
bool Layout::usesNames() const
{
    for (const Column& c : columns)
        if (c.name >= 0)
            return true;
    return false;
}

// at() throws std::out_of_range for an index outside 0..5 instead of reading past the array.
const Layout& layout(int index)
{
    return table().at(std::size_t(index));
}

// Uses the fixed sheet names only, never session names, so a template's header is the same for
// every session.
QStringList sheetHeader(const Layout& l)
{
    QStringList names;
    for (const Column& c : l.columns)
        names << QString::fromLatin1(c.sheet);
    return names;
}

// Declares every column TEXT(255) whatever its Value kind; tableValue turns numbers and fees into
// text to match. The check runs column by column, so the first empty name throws 3125 before any
// SQL is built. For example, an empty S3NAME stops layout 4 at its sixth column.
QString createTable(const Layout& l, const SessionNames& names)
{
    QStringList defs;
    for (const Column& c : l.columns) {
        const QString name = nameOf(c, c.table, names);
        if (name.isEmpty())
            throw dao::Error(3125, QStringLiteral("'' is not a valid name. Make sure that it does not include "
                                                  "invalid characters or punctuation and that it is not too long."));
        // Jet's TEXT without a size holds 255 characters.
        defs << dao::quoteIdentifier(name) + QStringLiteral(" TEXT(255) COLLATE NOCASE");
    }
    return QStringLiteral("CREATE TABLE \"Predefined Export\" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Layout 0 gives CPT, Mod, GLOBAL, Desc, QNPART; schedule columns take the session's names.
QStringList csvFieldNames(const Layout& l, const SessionNames& names)
{
    QStringList texts;
    for (const Column& c : l.columns)
        texts << nameOf(c, c.field, names);
    return texts;
}

// Layout 0 gives CPT, Mod, GFP, Description, Non Facility Par Fee.
QStringList csvCaptions(const Layout& l, const SessionNames& names)
{
    QStringList texts;
    for (const Column& c : l.columns)
        texts << nameOf(c, c.caption, names);
    return texts;
}

// Regenerates all six templates from their sheet headers, truncating any existing file. It stops
// at the first failed open or short write and returns false; templates written before that stay on
// disk.
bool writeTemplates(const QString& folder)
{
    const QDir dir(folder);
    for (const Layout& l : table()) {
        const QByteArray bytes = jet::biff4Template(sheetHeader(l));
        QFile f(dir.filePath(QString::fromLatin1(l.templateName)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

}  // namespace predefined

/*
 * Builds, once, the ordered list of the session export's columns, and derives from it the value
 * conversion, the Access column names and the three template files. fields() is the single source:
 * sheetHeader keeps every entry in order, dbfFields drops the OPPS factors and sizes each column
 * by its Value, and writeTemplates writes export.xls and export.wk1 from the header and export.dbf
 * from the dBASE fields. converted turns one fee-query value into what a target column receives,
 * and convertedForSheet turns its number texts back into numbers for worksheet cells.
 */
#include "export/session/tablefields.h"

#include "platform/dao/Error.h"
#include "platform/dao/jetfunctions.h"
#include "platform/jet/biff4.h"
#include "platform/jet/wk1.h"

#include <QDir>
#include <QFile>

namespace tablefields {

const std::vector<Field>& fields()
{
    // Built on the first call and shared afterwards; the order of this list is the column order of
    // the templates.
    static const std::vector<Field> all = [] {
        std::vector<Field> f{
            {"Tag", "Tag", Value::Unchanged},          {"Codemod", "CODEMOD", Value::Unchanged},
            {"CPT", "CPT", Value::Unchanged},          {"Mod", "MOD", Value::Unchanged},
            {"Status", "STATUS", Value::Unchanged},    {"Desc", "DESC", Value::ShortDesc},
            {"NFTPERVU", "NFTPERVU", Value::UnitText}, {"FTPERVU", "FTPERVU", Value::Number},
            {"MRVU", "MRVU", Value::Number},           {"NFTTOTAL", "NFTTOTAL", Value::Number},
            {"FTTOTAL", "FTTOTAL", Value::Number},     {"QNPART", "NPART", Value::FeeText},
            {"QFPART", "FPART", Value::FeeText},       {"NFRBPERVU", "NFRBPERVU", Value::Number},
            {"FRBPERVU", "FRBPERVU", Value::Number},   {"WORKZ", "WORKZ", Value::Number},
            {"NFRBTOTAL", "NFRBTOTAL", Value::Number}, {"QNNPART", "NNPART", Value::FeeText},
            {"QNLC", "NLC", Value::FeeText},           {"QFNPART", "FNPART", Value::FeeText},
            {"QFLC", "FLC", Value::FeeText},           {"Global", "GLOBAL", Value::Unchanged},
        };
        // Schedules and frequencies carry schedule = true, which gives them the "_1" names in
        // Access and numeric dBASE columns.
        for (const char* s : {"S1", "S2", "S3", "S4", "S5", "Freq1", "Freq2", "Freq3", "Freq4", "Freq5"})
            f.push_back({s, s, Value::Unchanged, false, true});
        for (const char* s : {"NAIND", "NAFIND", "PCTCIND", "PREOP", "INTRAOP", "POSTOP", "MULTPROC", "BILATSURG",
                              "ASSTSURG", "COSURG", "TEAMSURG", "PHYSSUPV", "ENDOBASE", "NOTUSEDIND"})
            f.push_back({s, s, Value::Unchanged});
        // Marked oppsFactor, so dbfFields leaves these three out: the 52 entries give 49 dBASE
        // fields.
        for (const char* s : {"NON_PE_OPPS", "FAC_PE_OPPS", "MAL_PE_OPPS"})
            f.push_back({s, s, Value::Unchanged, true});
        f.push_back({"USRDF", "USRDF", Value::UserField});
        f.push_back({"Notes", "NOTES", Value::Notes});
        f.push_back({"LDesc", "LDESC", Value::LongDesc});
        return f;
    }();
    return all;
}

QString targetName(const Field& field, bool access)
{
    const QString name = QString::fromLatin1(field.target);
    // For example, "S3" becomes "S3_1" for Access and stays "S3" elsewhere; "CPT" stays "CPT"
    // either way.
    return access && field.schedule ? name + QStringLiteral("_1") : name;
}

dao::Variant converted(Value value, const dao::Variant& source)
{
    // A Null source is Null for every Value, so none of the cases below sees Null and a Null
    // number is written as Null rather than converted.
    if (source.isNull())
        return {};
    switch (value) {
    case Value::Unchanged:
        return source;
    case Value::ShortDesc:
        return source.toString().left(150).replace(QLatin1Char('"'), QLatin1Char(' '));
    case Value::UnitText:
        return jet::format(dao::Variant(dao::CDbl(source)), QStringLiteral("#####.00"));
    case Value::Number:
        return dao::CDbl(source);
    case Value::FeeText:
        // For example, 1234.5 gives "1234.50" and 0 gives "0.00".
        return jet::format(dao::Variant(dao::CDbl(source)), QStringLiteral("#0.00"));
    case Value::UserField:
        // Only the exact upper-case word means "no user field".
        return source.toString() == QLatin1String("XXXXXXX") ? dao::Variant() : source;
    case Value::Notes: {
        QString text = source.toString();
        if (text.isEmpty())
            return {};
        // CR and LF are blanked before the cut, so a CR LF pair counts as two of the 150
        // characters.
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text.left(150).replace(QLatin1Char('"'), QLatin1Char(' '));
    }
    case Value::LongDesc:
        // Unlike ShortDesc and Notes, quotes are kept.
        return source.toString().left(150);
    }
    // Reached only for a value outside the enumerators, which gets the source back.
    return source;
}

dao::Variant convertedForSheet(Value value, const dao::Variant& source)
{
    dao::Variant v = converted(value, source);
    // Only the two number-text kinds change; Null and every other kind pass through as converted
    // gave them.
    if (v.isNull() || (value != Value::UnitText && value != Value::FeeText))
        return v;
    double shown = 0;
    // For example, UnitText of 3 becomes "3.00" in converted and is read back here as the double
    // 3.
    dao::parseNumber(v.toString(), &shown);
    return dao::Variant(shown);
}

QStringList sheetHeader()
{
    QStringList names;
    for (const Field& f : fields())
        names << QString::fromLatin1(f.target);
    return names;
}

std::vector<jet::DbfField> dbfFields()
{
    std::vector<jet::DbfField> out;
    for (const Field& f : fields()) {
        if (f.oppsFactor)
            continue;
        const QString name = QString::fromLatin1(f.target);
        // The default is a character column 12 wide with no decimals; the switch widens or retypes
        // it by Value, so Desc becomes C 150, FTPERVU N 18.4, QNPART N 14.2 and USRDF C 10.
        jet::DbfField d{name, 'C', 12, 0};
        switch (f.value) {
        case Value::ShortDesc:
        case Value::Notes:
        case Value::LongDesc:
            d.width = 150;
            break;
        case Value::UnitText:
        case Value::FeeText:
            d = {name, 'N', 14, 2};
            break;
        case Value::Number:
            d = {name, 'N', 18, 4};
            break;
        case Value::UserField:
            d.width = 10;
            break;
        case Value::Unchanged:
            // Among the Unchanged fields only the schedules and frequencies are numeric; Tag, CPT,
            // the indicators and the rest stay C 12.
            if (f.schedule)
                d = {name, 'N', 18, 4};
            break;
        }
        out.push_back(d);
    }
    return out;
}

bool writeTemplates(const QString& folder)
{
    const QDir dir(folder);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    // The || stops at the first failure, so a worksheet that cannot be written leaves the later
    // templates unwritten. A write counts only when every byte went out.
    if (!write(QStringLiteral("export.xls"), jet::biff4Template(sheetHeader())) ||
        !write(QStringLiteral("export.wk1"), jet::wk1Template(sheetHeader())))
        return false;
    const QString dbf = dir.filePath(QStringLiteral("export.dbf"));
    // Any earlier export.dbf is removed first, so the file holds only what createDbf writes.
    QFile::remove(dbf);
    // Only dao::Error is turned into false; any other exception leaves writeTemplates.
    try {
        jet::createDbf(dbf, dbfFields());
    } catch (const dao::Error&) {  // narrow: a template the disk refuses
        return false;
    }
    return true;
}

}  // namespace tablefields

/*
 * Writes the fee query's rows to a CSV file in one of two layouts. The all-columns layout has two
 * header lines, field names then captions, and can drop the OPPS columns. The displayed-columns
 * layout has one header line and keeps only the columns the COLVS list marks visible. Both layouts
 * first build a list of source names and forms from a static table, then resolve those names to
 * recordset positions once, then hand every row to writeRows, which formats each value through
 * value(). Schedule and frequency columns take their headers from the session's ten names, using
 * indices 0..9.
 */
#include "export/session/sessioncsv.h"

#include "db/feequery.h"
#include "platform/Progress.h"
#include "export/rules/exportrules.h"
#include "platform/dao/Error.h"

#include <QStringList>
#include <vector>

namespace sessioncsv {

namespace {

namespace col = db::feecol;

// How a column's value is turned into text for the line; value() picks the exportcsv call for each
// form.
enum class Form {
    Quoted,
    ShortDesc,  // first 150 characters, quotes made blanks
    Notes,      // quotes made blanks, line breaks kept
    Number,     // general form; Null fails
    Rvu4,       // "#####.0000"; Null fails
    Rvu2,       // "#####.00"; Null fails
    Fee,        // "#0.00"; Null empty
    Bare,
    Empty,  // a header, never a value
};

// A schedule or frequency column: its header is the session's name for it.
constexpr int kNoName = -1;

// One column of the all-columns layout. field goes on the first header line, caption on the
// second, and source names the recordset column. A null source, used only with Form::Empty, gives
// an empty field on every row.
struct AllColumn {
    const char* field;
    const char* caption;
    const char* source;
    Form form;
    int name = kNoName;  // 0..9: S1NAME..S5NAME, F1NAME..F5NAME in both header lines
    bool oppsFactor = false;
};

const std::vector<AllColumn>& allColumns()
{
    // Built once, on the first call. The order of the entries is the order of the columns in the
    // file: 25 fixed columns, the 10 schedule and frequency columns, 12 indicator flags, 3 OPPS
    // columns and 4 text columns, 54 in all.
    static const std::vector<AllColumn> columns = [] {
        std::vector<AllColumn> c{
            {"Tag", "Tag", "Tag", Form::Quoted},
            {"Codemod", "Code Mod", "CODEMOD", Form::Quoted},
            {"CPT", "CPT", "CPT", Form::Quoted},
            {"Mod", "Mod", "MOD", Form::Quoted},
            {"Status", "Status", "STATUS", Form::Quoted},
            {"NOTUSEDIND", " ", "NOTUSEDIND", Form::Quoted},
            {"Desc", "Description", "DESC", Form::ShortDesc},
            {"NFBPERVU", " ", nullptr, Form::Empty},
            {"NFRBPERVU", " ", "NFRBPERVU", Form::Number},
            {"NFTPERVU", "Practice Non Facility RVU", "NFTPERVU", Form::Rvu4},
            {"FBPERVU", " ", nullptr, Form::Empty},
            {"FRBPERVU", " ", "FRBPERVU", Form::Number},
            {"FTPERVU", "Practice Facility RVU", "FTPERVU", Form::Number},
            {"WORKRVU", "Work RVU", "WORKZ", Form::Number},
            {"MRVU", "Mal Practice RVU", "MRVU", Form::Number},
            {"NFRBTOTAL", " ", "NFRBTOTAL", Form::Number},
            {"NFTTOTAL", "Non Facility Total RVUs", "NFTTOTAL", Form::Number},
            {"FTTOTAL", "Facility Total RVUs", "FTTOTAL", Form::Number},
            {"QNPART", "Non Facility Par Fee", "NPART", Form::Fee},
            {"QNNPART", "Non Facility Non Par Fee", "NNPART", Form::Fee},
            {"QNLC", "Non Facility Limiting Fee", "NLC", Form::Fee},
            {"QFPART", "Facility Par Fee", "FPART", Form::Fee},
            {"QFNPART", "Facility Non Par Fee", "FNPART", Form::Fee},
            {"QFLC", "Facility Limiting Fee", "FLC", Form::Fee},
            {"Global", "GFP", "GLOBAL", Form::Bare},
        };
        static const char* const schedules[] = {"S1",    "S2",    "S3",    "S4",    "S5",
                                                "Freq1", "Freq2", "Freq3", "Freq4", "Freq5"};
        // These entries have no field or caption of their own. Index i stands for both header
        // texts, so 0..4 are the schedule names and 5..9 the frequency names, matching how
        // ReadSessionRow fills names_.
        for (int i = 0; i < 10; ++i)
            c.push_back({nullptr, nullptr, schedules[i], Form::Bare, i});
        for (const char* flag : {"NAIND", "NAFIND", "PCTCIND", "PREOP", "INTRAOP", "POSTOP", "MULTPROC", "BILATSURG",
                                 "ASSTSURG", "COSURG", "TEAMSURG", "PHYSSUPV"})
            c.push_back({flag, flag, flag, Form::Quoted});
        // The three oppsFactor columns are left out of both header lines and of every row when
        // writeAllColumns is called with opps set.
        c.push_back({"NON_PE_OPPS", "Non Facility Practice Expense OPPS", "NON_PE_OPPS", Form::Quoted, kNoName, true});
        c.push_back({"FAC_PE_OPPS", "Facility Practice Expense OPPS", "FAC_PE_OPPS", Form::Quoted, kNoName, true});
        c.push_back({"MAL_PE_OPPS", "Mal Practice Practice Expense OPPS", "MAL_PE_OPPS", Form::Quoted, kNoName, true});
        c.push_back({"ENDOBASE", "ENDOBASE", "ENDOBASE", Form::Quoted});
        c.push_back({"Long Desc", "Long Description", "LDESC", Form::Quoted});
        c.push_back({"Notes", "Notes", "NOTES", Form::Notes});
        c.push_back({"UserDefined", "UserDefined", "USRDF", Form::Quoted});
        return c;
    }();
    return columns;
}

// One column of the displayed-columns layout. grid is its index into the 58 visibility flags from
// COLVS.
struct DisplayedColumn {
    int grid;  // -1: always written
    const char* header;
    const char* source;
    Form form;
    int name = kNoName;
};

const std::vector<DisplayedColumn>& displayedColumns()
{
    static const std::vector<DisplayedColumn> columns = [] {
        std::vector<DisplayedColumn> c{
            {-1, "Tag", "Tag", Form::Quoted},
            {-1, "Codemod", "CODEMOD", Form::Quoted},
            {-1, "CPT", "CPT", Form::Quoted},
            {-1, "Mod", "MOD", Form::Quoted},
            {col::Status, "Status", "STATUS", Form::Quoted},
            {col::Desc, "Short Desc", "DESC", Form::ShortDesc},
            {col::LDesc, "Long Desc", "LDESC", Form::Quoted},
            {col::WorkZ, "Work RVU", "WORKZ", Form::Rvu2},
            {col::NftPeRvu, "Practice Non Facility RVU", "NFTPERVU", Form::Rvu2},
            {col::FtPeRvu, "Practice Facility RVU", "FTPERVU", Form::Rvu2},
            {col::MRvu, "Mal Practice RVU", "MRVU", Form::Rvu2},
            {col::NftTotal, "Non Facility Total RVUs", "NFTTOTAL", Form::Rvu2},
            {col::FtTotal, "Facility Total RVUs", "FTTOTAL", Form::Rvu2},
            {col::NPart, "Non Facility Par Fee", "NPART", Form::Fee},
            {col::NNPart, "Non Facility Non Par Fee", "NNPART", Form::Fee},
            {col::NLC, "Non Facility Limiting Fee", "NLC", Form::Fee},
            {col::FPart, "Facility Par Fee", "FPART", Form::Fee},
            {col::FNPart, "Facility Non Par Fee", "FNPART", Form::Fee},
            {col::FLC, "Facility Limiting Fee", "FLC", Form::Fee},
            {col::Global, "GFP", "GLOBAL", Form::Bare},
        };
        static const char* const schedules[] = {"S1",    "S2",    "S3",    "S4",    "S5",
                                                "Freq1", "Freq2", "Freq3", "Freq4", "Freq5"};
        // The loop below reaches the frequency grid positions by adding to col::S1, so the
        // frequencies must start right after S5.
        static_assert(col::Freq1 == col::S5 + 1, "the frequencies follow the schedules");
        for (int i = 0; i < 10; ++i)
            c.push_back({col::S1 + i, nullptr, schedules[i], Form::Bare, i});
        c.push_back({col::Usrdf, "UserDefined", "USRDF", Form::Bare});
        return c;
    }();
    return columns;
}

const QString kRvu4 = QStringLiteral("#####.0000");
const QString kRvu2 = QStringLiteral("#####.00");

// Formats one recordset value according to its column's form.
jet::TextField value(Form form, const dao::Variant& v)
{
    switch (form) {
    case Form::Quoted:
        return exportcsv::quoted(v);
    case Form::ShortDesc:
        return exportcsv::quoted(exportcsv::shortDescription(v));
    case Form::Notes:
        return exportcsv::quoted(exportcsv::quotesToBlanks(v));
    case Form::Number:
        return exportcsv::number(v);
    case Form::Rvu4:
        return exportcsv::patterned(v, kRvu4);
    case Form::Rvu2:
        return exportcsv::patterned(v, kRvu2);
    case Form::Fee:
        return exportcsv::fee(v);
    case Form::Bare:
        return exportcsv::bare(v);
    // Empty columns have no source, so resolve gives them field -1 and writeRows writes an empty
    // field without calling here. This case only ends the switch.
    case Form::Empty:
        break;
    }
    return {QString(), false};
}

// A column of the rows and the form its value is written in; -1 for a column that never has a value.
struct Written {
    int field;
    Form form;
};

// The rows' positions of the written columns, found once by name.
std::vector<Written> resolve(dao::Recordset& rows, const std::vector<std::pair<const char*, Form>>& columns)
{
    std::vector<Written> out;
    out.reserve(columns.size());
    // Matching is case-insensitive and takes the first field with that name. A named source the
    // rows lack throws errItemNotFound; by then the callers have already written the header lines.
    for (const auto& [source, form] : columns) {
        int field = -1;
        if (source) {
            const QString wanted = QString::fromLatin1(source);
            for (int i = 0; i < rows.FieldCount() && field < 0; ++i)
                if (rows.fieldName(i).compare(wanted, Qt::CaseInsensitive) == 0)
                    field = i;
            if (field < 0)
                throw dao::Error(dao::errItemNotFound, QStringLiteral("Item not found in this collection."));
        }
        out.push_back({field, form});
    }
    return out;
}

QString nameText(const ScheduleNames& names, int name)
{
    // name is an index 0..9 taken from the column tables, so it stays inside names.
    return names[std::size_t(name)].toString();
}

// Counts the rows for the bar (no rows: 3021, as moving to the last row of none fails), writes a line per
// row, and fills the bar.
void writeRows(dao::Recordset& rows, exportcsv::CsvFile& file, const std::vector<Written>& columns,
               platform::Progress* progress)
{
    // Per the comment above, this counts the rows for the bar and fails with 3021 when there are
    // none.
    exportrules::startRows(rows, progress);
    std::vector<jet::TextField> line;
    line.reserve(columns.size() + 1);
    for (; !rows.EOF(); rows.MoveNext()) {
        line.clear();
        for (const Written& c : columns)
            line.push_back(c.field < 0 ? jet::TextField{} : value(c.form, rows.Fields(c.field).Value()));
        file.data(line);
        // progress is optional: a null pointer writes the rows with no bar.
        if (progress)
            progress->setValue(progress->value() + 1);
    }
}

}  // namespace

void writeAllColumns(dao::Recordset& rows, exportcsv::CsvFile& file, const ScheduleNames& names, bool opps,
                     platform::Progress* progress)
{
    QStringList fieldLine, captionLine;
    std::vector<std::pair<const char*, Form>> written;
    for (const AllColumn& c : allColumns()) {
        // With opps set, the 54 columns become 51 in both header lines and in every row, so the
        // headers and the data stay aligned.
        if (opps && c.oppsFactor)
            continue;
        // A schedule or frequency column shows the session's name on both header lines. For
        // example, name 6 shows names[6], the second frequency name.
        fieldLine << (c.name == kNoName ? QString::fromLatin1(c.field) : nameText(names, c.name));
        captionLine << (c.name == kNoName ? QString::fromLatin1(c.caption) : nameText(names, c.name));
        written.emplace_back(c.source, c.form);
    }
    file.header(fieldLine);
    file.header(captionLine);
    writeRows(rows, file, resolve(rows, written), progress);
}

// Parses COLVS as a comma-separated list. Each entry, trimmed, is "true" or "false" in any case,
// or a number that counts as true when nonzero. Any other entry throws Type mismatch, and a Null
// list throws Invalid use of Null. Entries not present stay false, so "True, 0, 2" sets flags 0
// and 2 and hides everything from 3 on.
std::array<bool, 58> visibility(const dao::Variant& colvs)
{
    if (colvs.isNull())
        throw dao::Error(dao::errInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    std::array<bool, 58> flags{};
    QString text = colvs.toString();
    std::size_t k = 0;
    // Entries past the 58th belong to no exported column.
    while (!text.isEmpty() && k < flags.size()) {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        const QString entry = comma < 0 ? text : text.left(comma);
        // Without a comma, this entry is the last one and the loop stops after it. A trailing
        // comma likewise leaves nothing to read.
        text = comma < 0 ? QString() : text.mid(comma + 1);
        const QString word = entry.trimmed();
        double n = 0;
        if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            flags[k] = true;
        else if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            flags[k] = false;
        else if (dao::parseNumber(word, &n))
            flags[k] = n != 0;
        else
            throw dao::Error(13, QStringLiteral("Type mismatch"));
        ++k;
    }
    return flags;
}

void writeDisplayedColumns(dao::Recordset& rows, exportcsv::CsvFile& file, const dao::Variant& colvs,
                           const ScheduleNames& names, platform::Progress* progress)
{
    const std::array<bool, 58> shown = visibility(colvs);
    QStringList header;
    std::vector<std::pair<const char*, Form>> written;
    for (const DisplayedColumn& c : displayedColumns()) {
        // Columns with grid -1 (Tag, Codemod, CPT, Mod) are always written, even when every flag
        // is false, for example when COLVS is empty.
        if (c.grid >= 0 && !shown[std::size_t(c.grid)])
            continue;
        header << (c.name == kNoName ? QString::fromLatin1(c.header) : nameText(names, c.name));
        written.emplace_back(c.source, c.form);
    }
    // A single header line here, unlike writeAllColumns, which writes field names and captions on
    // two lines.
    file.header(header);
    writeRows(rows, file, resolve(rows, written), progress);
}

}  // namespace sessioncsv

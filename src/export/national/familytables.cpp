/*
 * Builds the national Lab, DMEPOS and J-code tables of an export file from the family tables of
 * the main database. Each family is described once by a FamilyTable, which is made on first use.
 * runStage takes one of them and creates the target table with the columns nationalColumns
 * derives. It then checks that every source column a row needs exists and copies the rows in rowid
 * order inside one transaction of the target, moving the progress bar one step per row. Lab alone
 * has its own progress opening and may drop a main-database table; Lab and J-codes leave out later
 * rows of a code already written.
 */
#include "export/national/familytables.h"

#include "platform/Progress.h"
#include "platform/dao/Transaction.h"
#include "platform/seam/Seam.h"

#include <QSet>
#include <algorithm>

namespace nationaltables {

namespace {

// Every named column fills the column of its own name.
std::vector<std::pair<QString, QString>> columns(std::initializer_list<std::pair<const char*, const char*>> leading,
                                                 const char* states)
{
    // Named pairs come first, in their order, then one pair per state name; the row statement
    // names its columns in exactly this order.
    std::vector<std::pair<QString, QString>> out;
    for (const auto& [target, source] : leading)
        out.emplace_back(QString::fromLatin1(target), QString::fromLatin1(source));
    // Runs of spaces make no empty column, because empty parts are skipped.
    for (const QString& s : QString::fromLatin1(states).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.emplace_back(s, s);
    return out;
}

FamilyTable makeLab()
{
    // textColumns stays at 2, so only CODE and MOD turn Null into the empty text; Lab neither
    // yields after the columns nor fails on an empty source.
    return {.family = db::Lab,
            .source = db::family(db::Lab).table,
            .table = "LAB_States",
            .renames =
                {{"NATIONALLIMIT", "NAT"}, {"MIDPOINT", "MID"}, {"LABFLOOR", "FLR"}, {"HCPCS", "CODE"}, {"MOD", "MOD"}},
            .skipped = {"DESCRIPTION", "CODEMOD"},
            .primaryKey = true,
            .rowColumns = columns({{"CODE", "HCPCS"},
                                   {"MOD", "Mod"},
                                   {"IN", "IN"},
                                   {"OR", "OR"},
                                   {"NAT", "NationalLimit"},
                                   {"MID", "MidPoint"},
                                   {"FLR", "LabFloor"}},
                                  "AL GA MS AR NM OK MO2 LA FL CT KS1 NE KY MO1 MT NY1 NY2 NJ ND SD CO WY IA AK AZ "
                                  "HI NV WA PA RI SC TX MD DE DC VA UT WI IL MI MN PR ID TN NC NY3 OH WV CA1 ME MA "
                                  "NH VT CA2 KS2")};
}

FamilyTable makeDme()
{
    // Three text columns, so MOD2 also turns Null into the empty text; with no primary key every
    // row is written, repeated codes included.
    return {.family = db::Dme,
            .source = db::family(db::Dme).table,
            .table = "DME_States",
            .renames = {{"CEILING", "CEIL"}, {"FLOOR", "FLR"}, {"HCPCS", "CODE"}, {"MOD", "MOD"}, {"MOD2", "MOD2"}},
            .skipped = {"DESCRIPTION", "CODEMOD", "JURIS", "CATG"},
            .rowColumns =
                columns({{"CODE", "HCPCS"}, {"MOD", "Mod"}, {"MOD2", "Mod2"}, {"CEIL", "Ceiling"}, {"FLR", "Floor"}},
                        "AL AR AZ CA CO CT DC DE FL GA IA ID IL IN KS KY LA MA MD ME MI MN MO MS MT NC ND "
                        "NE NH NJ NM NV NY OH OK OR PA RI SC SD TN TX UT VA VT WA WI WV WY AK HI PR VI"),
            .textColumns = 3,
            .yieldAfterColumns = true,
            .emptySourceFails = true};
}

FamilyTable makeJcode()
{
    return {.family = db::Jcd,
            .source = db::family(db::Jcd).table,
            .table = "JCD_States",
            .renames = {{"HCPCS", "CODE"}, {"MOD", "MOD"}},
            .skipped = {"FIELD64", "CMS", "DESCRIPTION", "CODEMOD"},
            .primaryKey = true,
            .rowColumns = columns({{"CODE", "HCPCS"}, {"MOD", "Mod"}},
                                  "NY2 SC OH WV WI MI IL MN AL GA MS IN KY FL CT AK AZ CO HI IA NV ND OR SD WA WY GU "
                                  "AS NC TN ID UT NY1 NJ CA ME MA VT NH AR OK NM LA MO1 PA1 PR VI TX MD VA DC DE KS NE "
                                  "MO2 MT NY3 RI"),
            .yieldAfterColumns = true,
            .emptySourceFails = true};
}

// Each name is quoted, so state columns such as OR and IN, which are SQL keywords, stay column
// names.
QString columnList(const std::vector<std::pair<QString, QString>>& cols, bool target)
{
    QStringList names;
    for (const auto& [t, s] : cols)
        names << dao::quoteIdentifier(target ? t : s);
    return names.join(QLatin1Char(','));
}

void openProgress(const FamilyTable& t, const LabOpening& lab, platform::Progress& progress)
{
    // Lab lets events in, shows the bar, lets events in again, and shows it a second time only
    // with showTwice; the other families show the bar once, then let events in.
    if (t.family == db::Lab) {
        seam().DoEvents();
        progress.reveal();
        seam().DoEvents();
        if (lab.showTwice)
            progress.reveal();
    } else {
        progress.reveal();
        seam().DoEvents();
    }
}

}  // namespace

// Built on the first call; later calls return the same object, so a caller may keep the reference.
const FamilyTable& labTable()
{
    static const FamilyTable t = makeLab();
    return t;
}

const FamilyTable& dmeTable()
{
    static const FamilyTable t = makeDme();
    return t;
}

const FamilyTable& jcodeTable()
{
    static const FamilyTable t = makeJcode();
    return t;
}

// The code must match exactly, case included.
const FamilyTable* familyTable(const QString& family)
{
    for (const FamilyTable* t : {&labTable(), &dmeTable(), &jcodeTable()})
        if (QLatin1String(db::family(t->family).code) == family)
            return t;
    return nullptr;
}

std::vector<dao::FieldDef> nationalColumns(const FamilyTable& t, const dao::TableDef& source)
{
    std::vector<dao::FieldDef> out;
    // Starting at 1 leaves out the source's first column, whatever its name.
    for (std::size_t i = 1; i < source.fields.size(); ++i) {
        dao::FieldDef f = source.fields[i];
        const QString upper = f.name.toUpper();
        if (t.skipped.contains(upper))
            continue;
        // The first matching rename wins; a pair that maps a name to itself, like MOD, still gives
        // the column its upper-case spelling.
        for (const auto& [from, to] : t.renames)
            if (upper == from) {
                f.name = to;
                break;
            }
        out.push_back(f);
    }
    return out;
}

StageResult runStage(const FamilyTable& t, const LabOpening& lab, dao::Database& mainDb, dao::Database& target,
                     platform::Progress& progress)
{
    const bool isLab = t.family == db::Lab;
    // A work table of that name is no business of this run's: it goes before the table is made.
    if (isLab && lab.dropMainTable && mainDb.hasTable(t.table))
        mainDb.Execute(QStringLiteral("DROP TABLE ") + dao::quoteIdentifier(t.table));
    openProgress(t, lab, progress);

    const dao::TableDef sourceDef = mainDb.tableDef(t.source);
    const qint64 n =
        mainDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + dao::quoteIdentifier(t.source)).toLongLong();
    // The bar is set to 1 after the columns, moves one step per row, then jumps to the maximum:
    // with 10 rows it is 12 long, stands at 11 after the loop and ends at 12.
    progress.setMaximum(double(n + 2));

    dao::TableDef def;
    def.name = t.table;
    def.fields = nationalColumns(t, sourceDef);
    if (t.yieldAfterColumns) {
        progress.setValue(1);
        seam().DoEvents();
    }
    def.indexes.push_back({QStringLiteral("CODEIndexx"), {QStringLiteral("CODE")}, false, t.primaryKey});
    if (!t.yieldAfterColumns)
        progress.setValue(1);
    // The table is created before the column check and the empty-source check, so either failure
    // leaves an empty table in the target.
    target.CreateTable(def);

    // The statement names its columns: a source lacking one of them fails here, before any row.
    for (const auto& [to, from] : t.rowColumns) {
        const bool found = std::any_of(sourceDef.fields.begin(), sourceDef.fields.end(), [&](const dao::FieldDef& f) {
            return f.name.compare(from, Qt::CaseInsensitive) == 0;
        });
        if (!found)
            throw dao::Error(3265, QStringLiteral("Item not found in this collection."));
    }
    dao::Recordset rows =
        mainDb.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                 .arg(columnList(t.rowColumns, false), dao::quoteIdentifier(t.source)));
    if (rows.rowCount() == 0 && t.emptySourceFails)
        throw dao::Error(3021, QStringLiteral("No current record."));

    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(dao::quoteIdentifier(t.table), columnList(t.rowColumns, true),
                                    QStringList(int(t.rowColumns.size()), QStringLiteral("?")).join(QLatin1Char(',')));
    StageResult result;
    QSet<QString> codes;
    std::vector<dao::Variant> values(t.rowColumns.size());
    target.BeginTrans();
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < int(values.size()); ++c) {
            values[std::size_t(c)] = rows.cell(r, c);
            // Only the leading textColumns columns take the empty text for Null; fee columns keep
            // Null.
            if (c < t.textColumns && values[std::size_t(c)].isNull())
                values[std::size_t(c)] = QString();
        }
        bool keep = true;
        // Repeats are found by the upper-cased code alone, so "a1" after "A1" is skipped whatever
        // its modifier; the first row of a code is kept.
        if (t.primaryKey) {
            const QString code = values[0].toString().toUpper();
            keep = !codes.contains(code);
            codes.insert(code);
        }
        if (keep) {
            target.Execute(insert, values);
            ++result.written;
        } else {
            ++result.skippedKeys;
        }
        // Skipped rows move the bar too, so it reaches n + 1 however many rows are left out.
        progress.setValue(progress.value() + 1);
    }
    target.CommitTrans();
    progress.setValue(progress.maximum());
    return result;
}

}  // namespace nationaltables

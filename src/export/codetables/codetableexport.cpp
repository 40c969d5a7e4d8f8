/*
 * Exports one code table family (DRG, ASC, J-codes, DMEPOS, lab, locality, ZIP or OPPS) either
 * into an Access file copied from the export.mdb template or into a comma-delimited text file.
 * Each family is one Member in members(): the prefix of the suggested file name, a builder that
 * turns the window's Inputs into SQL and bound values, the CREATE TABLE text and table name for
 * Access, and the columns that map the query's columns by position to Access fields and CSV
 * headers. run() makes a fresh Run for each press of Continue. go() reads the export count and
 * lets the user choose a target, then writes into a staged file that replaces the target only when
 * complete. It then advances the count and unloads the window, or reports the failure by the
 * member's rules.
 */
#include "export/codetables/codetableexport.h"

#include "app/globals.h"
#include "db/families.h"
#include "db/jcodefees.h"
#include "db/sqltext.h"
#include "export/rules/csvlayout.h"
#include "export/rules/exportrules.h"
#include "platform/files/filegate.h"
#include "platform/dao/Transaction.h"
#include "platform/dao/jetfunctions.h"
#include "platform/forms/Form.h"
#include "platform/forms/LongRun.h"
#include "platform/seam/Seam.h"

#include <QStringList>
#include <optional>

namespace codetables {

namespace {

// Description and pattern pairs separated by bars; go() picks the writer from the chosen path's
// type, and unwrittenType names these types for a path of any other type.
const QString kFilter = QStringLiteral("Access 2000 (*.mdb)|*.mdb|Comma Delimited Text (*.csv)|*.csv");
const QString kCompleted = QStringLiteral("Export Completed");

// A typed rate as the number the query multiplies by; a text that is no number fails as the query would.
double typedNumber(const QString& text)
{
    // The text is trimmed first, so " 1.5 " gives 1.5, while "abc" throws error 13 while the query
    // is being built, before any recordset opens; go()'s catch reports it.
    double n = 0;
    if (!dao::parseNumber(text.trimmed(), &n))
        throw dao::Error(13, QStringLiteral("Type mismatch"));
    return n;
}

QString familyTable(db::Family family)
{
    return QString::fromLatin1(db::family(family).table);
}

// An empty text when rows are not limited to tagged ones, so the filter drops out of the SQL
// entirely.
QString where(bool tagged, const char* tagTest)
{
    return tagged ? QString::fromLatin1(tagTest) : QString();
}

Query drgSource(dao::Database&, const Inputs& in)
{
    // The base rate is bound, not spliced into the text: with 5000 typed and an ARW of 1.2345, DRG
    // Rate is round(6172.5, 2) = 6172.5.
    return {
        QStringLiteral("SELECT DRG.TAG, DRG.DRG, DRG.MDC, DRG.DRGTYPE, DRG.IND, DRG.\"DESC\", DRG.GMLOS, DRG.AMLOS, "
                       "DRG.ARW, round(? * ARW, 2) AS \"DRG Rate\" FROM DRG") +
            where(in.tagged, " WHERE (DRG.TAG = '+')") + QStringLiteral(" ORDER BY DRG"),
        {typedNumber(in.baseRate)}};
}

// windex is the box's text; the rate adjusts half of the payment by it.
Query ascSource(dao::Database&, const Inputs& in)
{
    // The box's text is bound twice: as typed, for the windex column, and as its number, for the
    // rate. With trans_payment 100 and windex 1.2, the rate is 50 * 1.2 + 50 = 110.
    return {QStringLiteral("SELECT Tag, CODE, \"Desc\", mult, comment, pay_ind, weight, ? AS windex, "
                           "round(((trans_payment * 0.5) * ?) + (trans_payment * 0.5), 2) AS ASCPAYRATE FROM \"ASC\"") +
                where(in.tagged, " WHERE (\"ASC\".TAG = '+')") + QStringLiteral(" ORDER BY \"ASC\".rowid"),
            {in.wageIndex, typedNumber(in.wageIndex)}};
}

// Rows with a price above 0 in the chosen state, with the J-code amounts of that price.
Query jcodeSource(dao::Database& main, const Inputs& in)
{
    // The state's column name goes into the SQL text because a column cannot be a bound value;
    // jcodeAmounts builds the three amount expressions from it. The tag test sits before the price
    // test, as in "WHERE (TAG = '+') AND JCD.<state> > 0".
    const QString price = QStringLiteral("JCD.") + db::checkedColumn(main, familyTable(db::Jcd), in.jcdState);
    const db::JCodeAmounts a = db::jcodeAmounts(price);
    return {
        QStringLiteral("SELECT JCD.Tag, JCD.HCPCS, JCD.\"Mod\", JCD.Dosage, MMA, %1 AS PAR, %2 AS NONPAR, %3 AS LC, "
                       "JCD.Description, JCD.Codemod, ESRD_Limit, Vaccine_AWP_percent, VaccineLimit, "
                       "Infusion_AWP_percent, DMEInfusion_Limit, Blood_AWP_percent, BloodLimit FROM JCD WHERE ")
                .arg(a.participating, a.nonParticipating, a.limiting) +
            where(in.tagged, "(TAG = '+') AND ") + price + QStringLiteral(" > 0 ORDER BY HCPCS"),
        {}};
}

Query dmeposSource(dao::Database& main, const Inputs& in)
{
    // The chosen state's column is spliced in under the alias STATE, so every state exports under
    // one column name.
    const QString state = db::checkedColumn(main, familyTable(db::Dme), in.dmeState);
    return {QStringLiteral("SELECT TAG, HCPCS, \"Mod\", Mod2, JURIS, CATG, Ceiling, Floor, %1 AS STATE, Description, "
                           "CODEMOD FROM DME")
                    .arg(state) +
                where(in.tagged, " WHERE TAG = '+'") + QStringLiteral(" ORDER BY DME.rowid"),
            {}};
}

Query labSource(dao::Database& main, const Inputs& in)
{
    const QString state = db::checkedColumn(main, familyTable(db::Lab), in.labState);
    return {QStringLiteral("SELECT TAG, HCPCS, \"Mod\", NationalLimit, MidPoint, labfloor, %1 AS STATE, Description, "
                           "CODEMOD FROM LAB")
                    .arg(state) +
                where(in.tagged, " WHERE TAG = '+'") + QStringLiteral(" ORDER BY HCPCS"),
            {}};
}

Query localitySource(dao::Database&, const Inputs&)
{
    return {QStringLiteral("SELECT state, st, \"desc\", county, carrier, loccode, work, pract, malp FROM LOCATION "
                           "ORDER BY state"),
            {}};
}

Query zipSource(dao::Database&, const Inputs&)
{
    return {
        QStringLiteral("SELECT ZIPCODE, CARRIER, LOCALITY, \"RURAL IND\", VERSION, WORK, PRACT, MALP, STATE, COUNTY, "
                       "\"DESC\" FROM ZIP_GPCI ORDER BY state"),
        {}};
}

// The OPPS-capped fees of the current carrier and locality.
Query oppsSource(dao::Database&, const Inputs& in)
{
    // Carrier and locality are bound values; when only tagged rows are wanted, the tag test sits
    // between WHERE and them.
    return {QStringLiteral("SELECT CPT, \"Mod\", NFTTOTAL, FTTOTAL FROM DATAOPPSVIEW WHERE ") +
                where(in.tagged, "DATAOPPSVIEW.TAG = '+' AND ") +
                QStringLiteral("carrier = ? AND locality = ? ORDER BY CODEMOD"),
            {in.carrier, in.loc}};
}

const std::vector<Member>& members()
{
    // The query's i-th column is read for the i-th Column, so each source's SELECT list must
    // follow its column list. A column kept out of the table (the J-codes' LC) is skipped in
    // Access but still written to CSV, so the columns kept must match the CREATE TABLE's fields in
    // number and order.
    static const std::vector<Member> rows = {
        {Export::Dmepos,
         "morvex",
         true,
         dmeposSource,
         "CREATE TABLE [DMEPOS Export] ([Tag] Text, [HCPCS] TEXT, [MOD] TEXT, [MOD2] TEXT, [JURIS] TEXT, [CATG] TEXT, "
         "[Ceiling] TEXT, [Floor] TEXT, [State] TEXT,[Description] TEXT, [Codemod] TEXT)",
         "DMEPOS Export",
         {{"Tag"},
          {"HCPCS"},
          {"Mod"},
          {"Mod2"},
          {"JURIS"},
          {"CATG"},
          {"Ceiling"},
          {"Floor"},
          {"STATE"},
          {"Description"},
          {"Codemod"}},
         false,
         true,
         true},
        {Export::Lab,
         "morvex",
         true,
         labSource,
         "CREATE TABLE [Lab Fees Export] ([Tag] Text, [HCPCS] TEXT, [MOD] TEXT, [NationalLimit] TEXT, [MidPoint] TEXT, "
         "[labfloor] TEXT, [STATE] TEXT, [Description] TEXT, [Codemod] TEXT)",
         "Lab Fees Export",
         {{"Tag"},
          {"HCPCS"},
          {"Mod"},
          {"NationalLimit"},
          {"MidPoint"},
          {"LabFloor"},
          {"STATE"},
          {"Description"},
          {"Codemod"}},
         false,
         false,
         false},
        // ESRD_Limit and BloodLimit are double-precision numbers, the other columns text.
        {Export::JCodes,
         "morvex",
         true,
         jcodeSource,
         "CREATE TABLE [JCD Export] ([Tag] Text, [HCPCS] TEXT, [Mod] TEXT, [DOSAGE] TEXT,[ASP] TEXT, [PAR] TEXT, "
         "[NONPAR] TEXT,[Description] TEXT, [Codemod] TEXT, [ESRD_Limit] REAL, [Vaccine_AWP_percent] TEXT, "
         "[VaccineLimit] TEXT, [Infusion_AWP_percent] TEXT,  [DMEInfusion_Limit] TEXT, [Blood_AWP_percent] TEXT, "
         "[BloodLimit] REAL )",
         "JCD Export",
         {{"Tag"},
          {"HCPCS"},
          {"Mod"},
          {"Dosage"},
          {"ASP Fee"},
          {"PAR"},
          {"NONPAR"},
          {"LC", false},
          {"Description"},
          {"Codemod"},
          {"ESRD_Limit"},
          {"Vaccine_AWP_percent"},
          {"VaccineLimit"},
          {"Infusion_AWP_percent"},
          {"DMEInfusion_Limit"},
          {"Blood_AWP_percent"},
          {"BloodLimit"}},
         true,
         false,
         false},
        {Export::Asc,
         "morvex",
         true,
         ascSource,
         "CREATE TABLE [ASC Export] ([Tag] Text, [CODE] TEXT, [Desc] TEXT, [mult] TEXT, [comment] TEXT, "
         "[pay_ind] TEXT, [weight] TEXT, [windex] TEXT,  [ASCPAYRATE] TEXT)",
         "ASC Export",
         {{"Tag"},
          {"CODE"},
          {"Description"},
          {"Multiplier"},
          {"Comment"},
          {"PayIndicator"},
          {"Weight"},
          {"Windex"},
          {"ASCPAYRATE", true, "###,###.00"}},
         false,
         false,
         false},
        {Export::Drg,
         "morvex",
         true,
         drgSource,
         "CREATE TABLE [DRG Export] ([Tag] Text, [DRG] TEXT, [MDC] TEXT, [DRGTYPE] TEXT, [IND] TEXT, [DESC] TEXT, "
         "[GMLOS] TEXT, [AMLOS] TEXT, [ARW] TEXT, [DRG Rate] TEXT)",
         "DRG Export",
         {{"Tag"},
          {"DRG"},
          {"MDC"},
          {"DRGTYPE"},
          {"IND"},
          {"DESC"},
          {"GMLOS"},
          {"AMLOS"},
          {"ARW"},
          {"DRG Rate", true, nullptr, "0"}},
         true,
         false,
         false},
        {Export::Locality,
         "locality",
         false,
         localitySource,
         "CREATE TABLE [Locality Export] ([State] Text, [ST] TEXT, [DESC] TEXT, [county] TEXT, [carrier] TEXT, "
         "[loccode] TEXT, [work] TEXT, [pract] TEXT, [malp] TEXT )",
         "Locality Export",
         {{"STATE"}, {"ST"}, {"DESC"}, {"COUNTY"}, {"CARRIER"}, {"LOCCODE"}, {"WORK"}, {"PRACT"}, {"MALP"}},
         false,
         false,
         false},
        {Export::Zip,
         "zipcode",
         false,
         zipSource,
         "CREATE TABLE [ZIP_GPCI Export] ([ZIPCODE] Text, [CARRIER] TEXT,  [LOCALITY] TEXT, [RURAL IND] TEXT, "
         "[VERSION] TEXT, [WORK] TEXT, [PRACT] TEXT, [MALP] TEXT, [STATE] TEXT , [COUNTY] TEXT , [DESC] TEXT)",
         "ZIP_GPCI Export",
         {{"ZIPCODE"},
          {"CARRIER"},
          {"LOCALITY"},
          {"RURAL IND"},
          {"VERSION"},
          {"WORK"},
          {"PRACT"},
          {"MALP"},
          {"STATE"},
          {"COUNTY"},
          {"DESC"}},
         false,
         false,
         false},
        {Export::Opps,
         "morvex",
         true,
         oppsSource,
         "CREATE TABLE [OPPS Export] ( [CPT] TEXT, [MOD] TEXT, [OPPS Non Facility Fee] TEXT, [OPPS Facility Fee] TEXT)",
         "OPPS Export",
         {{"CPT"}, {"Mod"}, {"OPPS Non Facility Fee"}, {"OPPS Facility Fee"}},
         true,
         false,
         false},
    };
    return rows;
}

// A value as both targets write it: plain, or a number in the column's pattern; Null stays Null.
dao::Variant written(const Column& c, const dao::Variant& v)
{
    // Null, or a column without a pattern, passes through as it is; otherwise the value is taken
    // as a double and formatted with the pattern, so Access and CSV show the same text.
    if (v.isNull() || c.pattern == nullptr)
        return v;
    return jet::format(dao::Variant(dao::CDbl(v)), QString::fromLatin1(c.pattern));
}

// One press of Continue.
class Run {
public:
    Run(const Member& m, platform::Form& window, const Inputs& in) : m(m), window(window), in(in)
    {
        // Members that do not read the row choice (locality and ZIP) get tagged forced off, so
        // their sources never filter on TAG.
        this->in.tagged = m.readsRowChoice && in.tagged;
        // Sets the starting step text, so a failure before any later step reports with it.
        run.step(exportrules::kNoExport);
    }

    void go()
    {
        // Outlives the failure path, which gives the unfinished file up before the user reads why.
        std::optional<filegate::Writer> staged;
        try {
            const exportrules::Parms parms = exportrules::readParms(g().MainDb);
            const exportrules::Target target = exportrules::chooseTarget(
                kFilter, g().ProgramFolder, QString::fromLatin1(m.prefix) + exportrules::countSuffix(parms.exportCnt));
            // When the choice is refused, only the refusal message shows: nothing is staged, the
            // cursor was never raised, and the count is not advanced.
            if (exportrules::refused(target.title)) {
                exportrules::showRefused();
                return;
            }
            run.step(exportrules::kCreatingFile);
            run.raiseCursor();
            // The new file is written beside the chosen one and takes its place only when complete; a failure
            // takes it away and leaves the chosen one as it was.
            staged.emplace(target.path);
            // The type comes from the chosen path, while writing goes to the staged path; messages
            // still name the chosen file.
            switch (exportrules::fileType(target.path)) {
            case exportrules::FileType::Mdb:
                writeAccess(staged->path(), target.path);
                staged->commit();
                // Access exports always store the next count before the message; CSV exports
                // follow the member's countAfterMessage.
                finish(kCompleted, parms.exportCnt, false);
                break;
            case exportrules::FileType::Csv:
                writeCsv(staged->path());
                staged->commit();
                finish(exportrules::kSuccess, parms.exportCnt, m.countAfterMessage);
                break;
            default:
                unwritten(exportrules::unwrittenType(target.path, kFilter));
                break;
            }
        } catch (...) {
            const dao::Error e = dao::trapped();
            // Once staging has begun, giveUp removes the unfinished file and gives back the error
            // to report; before that, the trapped error is reported as it is.
            fail(staged ? staged->giveUp(e) : e);
        }
    }

private:
    // Writes at `path`; the messages name the chosen file `shown`.
    void writeAccess(const QString& path, const QString& shown)
    {
        // The template supplies the file; its table export is dropped once the member's table has
        // been filled.
        filegate::copyTemplate(programPath(QStringLiteral("export.mdb")), path);
        // Opening the copy and its export table runs under a step text naming the chosen file, so
        // a failure here reports that file and the record source.
        if (m.attachCheck) {
            run.step(attachStep(shown));
            dao::Database copy = dao::OpenDatabase(path);
            copy.OpenRecordset(QStringLiteral("export")).Close();
        }
        run.step(exportrules::kExportingData);
        // The target has a handle of its own; the main database stays the program's throughout.
        dao::Database target = dao::OpenDatabase(path);
        target.Execute(QString::fromLatin1(m.createTable));
        const Query q = m.source(g().MainDb, in);
        // Rows come from the main database, while inserts go through the target's own handle.
        dao::Recordset rows = g().MainDb.OpenRecordset(q.sql, q.params);

        // The field list is read back from the table as created, so the INSERT names the table's
        // fields in their own order, each with one bound mark.
        const dao::TableDef def = target.tableDef(QString::fromLatin1(m.table));
        QStringList names, marks;
        for (const dao::FieldDef& f : def.fields) {
            names << dao::quoteIdentifier(f.name);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(dao::quoteIdentifier(def.name), names.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")));
        // One buffer, indexed by table field, is reused for every row.
        std::vector<dao::Variant> values(def.fields.size());
        {
            // Every row is inserted inside one transaction on the target, committed after the last
            // row.
            dao::Transaction t(target);
            for (; !rows.EOF(); rows.MoveNext()) {
                std::size_t out = 0;
                for (std::size_t i = 0; i < m.columns.size(); ++i) {
                    const Column& c = m.columns[i];
                    // out counts only the columns kept in the table, so out indexes def.fields
                    // while i indexes the query's columns.
                    if (!c.inTable)
                        continue;
                    const dao::Variant v = written(c, rows.Fields(int(i)).Value());
                    // Text columns hold the value's text form; number columns the number.
                    const bool text =
                        def.fields[out].type == dao::FieldType::Text || def.fields[out].type == dao::FieldType::Memo;
                    // Null stays Null; text and memo fields get the value's text, and the REAL
                    // fields (ESRD_Limit, BloodLimit) keep the number.
                    values[out++] = v.isNull() || !text ? v : dao::Variant(v.toString());
                }
                target.Execute(insert, values);
            }
            t.Commit();
        }
        rows.Close();
        // Drops the template's export table, so the file holds only the member's table.
        target.Execute(QStringLiteral("DROP TABLE export"));
        target.Close();
    }

    void writeCsv(const QString& path)
    {
        // Every column is written, including those kept out of the Access table, with the labels
        // as the header line.
        run.step(exportrules::kWritingText);
        exportcsv::CsvFile file(path);
        QStringList labels;
        for (const Column& c : m.columns)
            labels << QString::fromLatin1(c.label);
        file.header(labels);
        const Query q = m.source(g().MainDb, in);
        dao::Recordset rows = g().MainDb.OpenRecordset(q.sql, q.params);
        std::vector<jet::TextField> fields;
        for (; !rows.EOF(); rows.MoveNext()) {
            fields.clear();
            for (std::size_t i = 0; i < m.columns.size(); ++i) {
                const Column& c = m.columns[i];
                const dao::Variant v = written(c, rows.Fields(int(i)).Value());
                // A Null is written as the column's csvNull text (DRG Rate's "0"), and every field
                // goes through exportcsv::quoted.
                fields.push_back(exportcsv::quoted(v.isNull() ? QString::fromLatin1(c.csvNull) : v.toString()));
            }
            file.data(fields);
        }
        rows.Close();
        file.close();
    }

    // Stores the next export number, returns to the earlier folder and reports success.
    void finish(const QString& message, qint64 count, bool messageFirst)
    {
        // With messageFirst false, the count is stored before the message box; with true, it is
        // stored only after the user closes the box and the window unloads.
        run.returnToFolder();
        run.lowerCursor();
        if (!messageFirst)
            exportrules::advanceCount(g().MainDb, count);
        seam().MsgBox(message, vbOKOnly);
        window.Unload();
        if (messageFirst)
            exportrules::advanceCount(g().MainDb, count);
    }

    // The cursor goes down before the messages; a member that shows no description shows the step text alone.
    void fail(const dao::Error& e)
    {
        // A refusal from filegate always shows its description, even for members that otherwise
        // show only the step text.
        run.lowerCursor();
        if (m.showsDescription || filegate::isRefusal(e))
            run.fail(e);
        else
            seam().MsgBox(run.stepText(), vbOKOnly);
        run.returnToFolder();
    }

    // A name of no type the export writes: the member's failure path, which names the file and the types
    // after the step text where the member shows no description.
    void unwritten(const dao::Error& e)
    {
        // Members that show a description take the usual failure path; the others show the step
        // text first, followed by the file and the types.
        if (m.showsDescription) {
            fail(e);
            return;
        }
        run.lowerCursor();
        run.fail(e, platform::LongRun::Order::StepFirst);
        run.returnToFolder();
    }

    const Member& m;
    platform::Form& window;
    Inputs in;
    // Gives back the folder current when Continue was pressed; lowers the cursor on every way out.
    platform::LongRun run;
};

}  // namespace

const Member& member(Export which)
{
    // Picks the entry at the enum's integer value, so members() must list its entries in Export's
    // order.
    return members()[std::size_t(which)];
}

QString attachStep(const QString& path)
{
    // The step text shown when the attach check fails, with the path on the second line.
    return QStringLiteral("Error attaching to output database\r\nDB:") + path +
           QStringLiteral(" RecordSource:export DBTYPE:Access");
}

void run(const Member& m, platform::Form& window, const Inputs& in)
{
    // A fresh Run each time, so the copied Inputs and the step text never carry over from one
    // press to the next.
    Run(m, window, in).go();
}

}  // namespace codetables

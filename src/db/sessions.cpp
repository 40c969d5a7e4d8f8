/*
 * Manages the SESSIONS table and each session's code table. The file holds the typed definitions
 * of the session row's columns, the checks on session names, and session create, rename and
 * delete. A session row names its code table in SESTAB. createSession copies the source session's
 * code table and row together in one transaction. createUserSession takes the next free DATA
 * number from PARMS_CL.SESCOUNT and advances it. Session names compare equal regardless of the
 * case of A to Z only.
 */
#include "db/sessions.h"

#include "platform/dao/Error.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"

#include <algorithm>
#include <array>

namespace db {

const Field<QString>& SessionRow::scheduleName(int index)
{
    // A Null caption reads as its shipped default, "S1" to "S5".
    static const std::array<Field<QString>, 5> names = {
        textField("S1NAME", 25, NullRule::Shipped, "S1"), textField("S2NAME", 25, NullRule::Shipped, "S2"),
        textField("S3NAME", 25, NullRule::Shipped, "S3"), textField("S4NAME", 25, NullRule::Shipped, "S4"),
        textField("S5NAME", 25, NullRule::Shipped, "S5")};
    // at() throws std::out_of_range for an index outside 0 to 4.
    return names.at(static_cast<std::size_t>(index));
}

const Field<QString>& SessionRow::frequencyName(int index)
{
    // A Null name reads as its shipped default, "Freq1" to "Freq5".
    static const std::array<Field<QString>, 5> names = {
        textField("F1NAME", 25, NullRule::Shipped, "Freq1"), textField("F2NAME", 25, NullRule::Shipped, "Freq2"),
        textField("F3NAME", 25, NullRule::Shipped, "Freq3"), textField("F4NAME", 25, NullRule::Shipped, "Freq4"),
        textField("F5NAME", 25, NullRule::Shipped, "Freq5")};
    return names.at(static_cast<std::size_t>(index));
}

namespace {

// The older per-column flags CV00..CV25 and widths CW02..CW31: copied with a session, read by nothing.
const std::vector<Field<bool>>& olderFlags()
{
    static const std::vector<Field<bool>> flags = [] {
        std::vector<Field<bool>> f;
        // 26 flags, CV00 to CV25, with two-digit zero padding.
        for (int i = 0; i <= 25; ++i)
            f.push_back(
                yesNoField(qPrintable(QStringLiteral("CV%1").arg(i, 2, 10, QLatin1Char('0'))), NullRule::Empty));
        return f;
    }();
    return flags;
}

const std::vector<Field<qint64>>& olderWidths()
{
    static const std::vector<Field<qint64>> widths = [] {
        std::vector<Field<qint64>> w;
        // 30 widths, CW02 to CW31.
        for (int i = 2; i <= 31; ++i)
            w.push_back(longField(qPrintable(QStringLiteral("CW%1").arg(i, 2, 10, QLatin1Char('0'))), NullRule::Empty));
        return w;
    }();
    return widths;
}

// CV44 and CV45: set in the first session's row, not copied to new ones.
const Field<bool> kCV44 = yesNoField("CV44", NullRule::Shipped, false);
const Field<bool> kCV45 = yesNoField("CV45", NullRule::Shipped, false);

}  // namespace

const std::vector<const RowColumn*>& SessionRow::columns()
{
    static const std::vector<const RowColumn*> all = [] {
        // The list is built in this order: 10 named columns, 5 schedule names, 26 flags, 30
        // widths, 5 more, 5 frequency names and 3 last, 84 in all.
        std::vector<const RowColumn*> c = {&Session,     &SESTAB,      &CURCONVF,    &CURCONVA, &CURUSEADJ,
                                           &CURWORKGPCI, &CURPRACGPCI, &CURMALPGPCI, &COLWS,    &COLVS};
        for (int i = 0; i < 5; ++i)
            c.push_back(&scheduleName(i));
        for (const auto& f : olderFlags())
            c.push_back(&f);
        for (const auto& f : olderWidths())
            c.push_back(&f);
        c.insert(c.end(), {&kCV44, &kCV45, &PLIMCOL, &selectzip, &rualind});
        for (int i = 0; i < 5; ++i)
            c.push_back(&frequencyName(i));
        c.insert(c.end(), {&GEOLOC, &OPTName, &GDEC});
        return c;
    }();
    return all;
}

const RowColumn& SessionRow::column(const QString& name)
{
    // Linear, case-insensitive lookup. An unknown name throws item-not-found.
    for (const RowColumn* c : columns())
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return *c;
    throw dao::Error(dao::errItemNotFound, QStringLiteral("Item not found in this collection."));
}

namespace {

char16_t asciiLower(char16_t c)
{
    // Only A to Z are folded. Other letters must match exactly.
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Equal but for the letter case of A to Z. Unit by unit: the database folds the bytes of UTF-8, where only
// the ASCII letters change, as here.
bool equalAsciiCaseAside(QStringView a, QStringView b)
{
    // Strings of different UTF-16 lengths never match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    return true;
}

// A name the windows keep for themselves: "Default" and the session list's entry for new sessions.
bool isReservedSessionName(const QString& name)
{
    return sameSessionName(name, kDefaultSession) || sameSessionName(name, kMakeNewSessionEntry);
}

}  // namespace

bool sameSessionName(const QString& a, const QString& b)
{
    return equalAsciiCaseAside(a, b);
}

bool isFirstSessionTable(const QString& table)
{
    // "DATA0001". Its prefix is compared ignoring ASCII case, and any characters after it must be
    // digits. So "data0001" and "DATA00012" match, but "DATA0001x" and "DATA" do not.
    static const QString first = sessionTableName(1);
    if (!equalAsciiCaseAside(QStringView(table).left(first.size()), first))
        return false;
    for (qsizetype i = first.size(); i < table.size(); ++i)
        if (table.at(i) < u'0' || table.at(i) > u'9')
            return false;
    return true;
}

std::optional<SessionRow> readSession(dao::Database& db, const QString& name)
{
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM SESSIONS WHERE Session = ?", {name});
    // No matching row gives nullopt.
    if (rs.EOF())
        return std::nullopt;
    return SessionRow(std::move(rs));
}

bool sessionExists(dao::Database& db, const QString& name)
{
    return !db.scalar("SELECT 1 FROM SESSIONS WHERE Session = ?", {name}).isNull();
}

QStringList sessionNames(dao::Database& db)
{
    QStringList names;
    // Names come back in rowid order.
    dao::Recordset rs = db.OpenRecordset("SELECT Session FROM SESSIONS ORDER BY rowid");
    for (; !rs.EOF(); rs.MoveNext())
        names << rs[0].Value().toString();
    return names;
}

QString sessionTable(dao::Database& db, const QString& name)
{
    const dao::Variant table = db.scalar("SELECT SESTAB FROM SESSIONS WHERE Session = ?", {name});
    // A session with no row, or a Null SESTAB, throws no-current-record.
    if (table.isNull())
        throw dao::Error(dao::errNoCurrentRecord, QStringLiteral("No current record."));
    return table.toString();
}

QString sessionTableName(qint64 sesCount)
{
    // The number is zero-padded to at least four digits. For example, 12 gives "DATA0012" and
    // 12345 gives "DATA12345".
    return QStringLiteral("DATA%1").arg(sesCount, 4, 10, QLatin1Char('0'));
}

QStringList sessionCopyColumns()
{
    // Per-session columns that a new session never takes from its source.
    const std::vector<const RowColumn*> own = {&SessionRow::Session,
                                               &SessionRow::SESTAB,
                                               &SessionRow::OPTName,
                                               &SessionRow::GDEC,
                                               &SessionRow::selectzip,
                                               &SessionRow::rualind,
                                               &kCV44,
                                               &kCV45};
    QStringList columns;
    for (const RowColumn* c : SessionRow::columns())
        if (std::find(own.begin(), own.end(), c) == own.end())
            columns << c->name();
    return columns;
}

bool isBlankSessionName(const QString& name)
{
    // Compares UTF-16 units with a single space. "", " " and "\tX" count as blank, but two spaces
    // do not.
    return QString::compare(name, QStringLiteral(" "), Qt::CaseSensitive) <= 0;
}

SessionNameCheck checkNewSessionName(dao::Database& db, const QString& name)
{
    // Checks run in this order: quote, blank, then reserved or existing name.
    if (name.contains('"'))
        return SessionNameCheck::HasQuote;
    if (isBlankSessionName(name))
        return SessionNameCheck::Blank;
    if (isReservedSessionName(name) || sessionExists(db, name))
        return SessionNameCheck::InUse;
    return SessionNameCheck::Ok;
}

QString sessionNameMessage(SessionNameCheck check)
{
    switch (check) {
    case SessionNameCheck::HasQuote:
        return QStringLiteral("Session name can not contain quotation marks.  Please re-enter.");
    case SessionNameCheck::Blank:
        return QStringLiteral("New Session Name cannot be blank.");
    case SessionNameCheck::InUse:
        return QStringLiteral("The New Session Name matches an existing name.\r\n\r\nPlease enter a new name.");
    case SessionNameCheck::Ok:
        break;
    }
    // Ok has no message and yields an empty string.
    return {};
}

void createSessionCodeTable(dao::Database& db, const QString& name, const QString& rowsFrom, const QString& indexName)
{
    // The new table takes the model table's fields. Rows are copied only when rowsFrom is
    // non-empty.
    const dao::TableDef model = db.tableDef(kModelTable);
    dao::TableDef def;
    def.name = name;
    def.fields = model.fields;
    // Unique rather than primary: SQLite would keep a primary key without the index's name.
    def.indexes.push_back(dao::IndexDef{indexName, QStringList{"CODEMOD"}, true, false});
    dao::Transaction trans(db);
    db.CreateTable(def);
    if (!rowsFrom.isEmpty())
        db.CopyRows(name, rowsFrom);
    trans.Commit();
}

QString createSession(dao::Database& db, const NewSession& session)
{
    dao::Transaction trans(db);
    // Throws if the source session has no row, before any table is created.
    const QString sourceTable = sessionTable(db, session.source);
    const QString table = sessionTableName(session.number);
    createSessionCodeTable(db, table, sourceTable);

    // columns and sources run in parallel. The first two bind the new name and table.
    QStringList columns{"Session", "SESTAB"};
    QStringList sources{"?", "?"};
    std::vector<dao::Variant> params{session.name, table};
    for (const auto& [column, value] : session.values) {
        columns << dao::quoteIdentifier(column);
        sources << "?";
        params.push_back(value);
    }
    QStringList copied;
    // Names are quoted on this path but unquoted from sessionCopyColumns, so the check below
    // accepts either form.
    if (session.copyEveryColumn) {
        for (const dao::FieldDef& f : db.tableDef(QStringLiteral("SESSIONS")).fields)
            if (f.name.compare("Session", Qt::CaseInsensitive) != 0 &&
                f.name.compare("SESTAB", Qt::CaseInsensitive) != 0)
                copied << dao::quoteIdentifier(f.name);
    } else {
        copied = sessionCopyColumns();
    }
    for (const QString& column : copied) {
        // An explicitly given value takes precedence over the copied column.
        const bool set = std::any_of(session.values.begin(), session.values.end(), [&](const auto& v) {
            return v.first.compare(column, Qt::CaseInsensitive) == 0 ||
                   dao::quoteIdentifier(v.first).compare(column, Qt::CaseInsensitive) == 0;
        });
        if (set)
            continue;
        columns << column;
        // The same name on the SELECT side copies the source row's value.
        sources << column;
    }
    // Bound last, for the WHERE clause. Placeholder order is name, table, values, then source.
    params.push_back(session.source);
    db.Execute("INSERT INTO SESSIONS ( " + columns.join(", ") + " ) SELECT " + sources.join(", ") +
                   " FROM SESSIONS WHERE Session = ?",
               params);
    trans.Commit();
    return table;
}

QString createUserSession(dao::Database& db, const QString& name, const QString& source)
{
    dao::Transaction trans(db);
    // A missing source yields an empty string and creates nothing.
    if (!sessionExists(db, source))
        return QString();
    const dao::Variant count = db.scalar(QStringLiteral("SELECT SESCOUNT FROM PARMS_CL"));
    // A Null SESCOUNT starts at 1. Otherwise the value is read as a double and truncated.
    qint64 number = count.isNull() ? 1 : qint64(dao::CDbl(count));
    // A table left behind under the number (no session names it) is passed over, never taken or dropped.
    while (db.hasTable(sessionTableName(number)))
        ++number;
    NewSession session;
    session.name = name;
    session.source = source;
    session.number = number;
    session.copyEveryColumn = true;
    const QString table = createSession(db, session);
    // For example, SESCOUNT 7 with DATA0007 already present creates DATA0008 and stores 9.
    db.Execute(QStringLiteral("UPDATE PARMS_CL SET SESCOUNT = ?"), {number + 1});
    trans.Commit();
    return table;
}

SessionNameCheck checkRenameSessionName(dao::Database& db, const QString& oldName, const QString& newName)
{
    if (newName.contains('"'))
        return SessionNameCheck::HasQuote;
    // No Blank check is made here.
    if (isReservedSessionName(newName))
        return SessionNameCheck::InUse;
    // The session itself may take its name in another letter case.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM SESSIONS WHERE Session = ? AND NOT Session = ?"), {newName, oldName})
             .isNull())
        return SessionNameCheck::InUse;
    return SessionNameCheck::Ok;
}

bool renameSession(dao::Database& db, const QString& oldName, const QString& newName)
{
    // "Default" is never renamed, in any ASCII letter case.
    if (sameSessionName(oldName, kDefaultSession))
        return false;
    dao::Transaction trans(db);
    db.Execute(QStringLiteral("UPDATE SESSIONS SET Session = ? WHERE Session = ?"), {newName, oldName});
    // Returns false when no row carried the old name.
    const bool renamed = db.RecordsAffected() > 0;
    trans.Commit();
    return renamed;
}

bool deleteSession(dao::Database& db, const QString& name)
{
    // "Default" is never deleted.
    if (sameSessionName(name, kDefaultSession))
        return false;
    dao::Transaction trans(db);
    const dao::Variant table = db.scalar(QStringLiteral("SELECT SESTAB FROM SESSIONS WHERE Session = ?"), {name});
    if (table.isNull())
        return false;
    const QString tableName = table.toString();
    // Returns false without deleting the row when SESTAB names the model table or a table that
    // does not exist.
    if (tableName.compare(kModelTable, Qt::CaseInsensitive) == 0 || !db.hasTable(tableName))
        return false;
    // The code table is dropped before its row is deleted, inside the same transaction.
    db.Execute(QStringLiteral("DROP TABLE ") + dao::quoteIdentifier(tableName));
    db.Execute(QStringLiteral("DELETE FROM SESSIONS WHERE Session = ?"), {name});
    trans.Commit();
    return true;
}

}  // namespace db

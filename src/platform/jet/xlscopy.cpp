#include "platform/jet/xlscopy.h"

#include "platform/dao/numbertext.h"
#include "platform/files/filegate.h"
#include "platform/files/ownfiles.h"
#include "platform/jet/delimited.h"

#include <QDir>

#include <cmath>

namespace jet {

QString workbookCopyPath(const QString& workbookPath)
{
    return workbookPath.left(std::max<qsizetype>(workbookPath.size() - 3, 0)) + QStringLiteral("csv");
}

namespace {

QString cellText(const dao::Variant& v)
{
    switch (v.type()) {
    case dao::Variant::Type::Null:
        return {};
    case dao::Variant::Type::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case dao::Variant::Type::Long:
    case dao::Variant::Type::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) ? dao::plainNumber(d) : QString();
    }
    default:
        return v.toString();
    }
}

}  // namespace

QString copyRefusal(const QString& copyPath)
{
    static const ownfiles::Words words{
        QStringLiteral("The workbook's comma-delimited copy is written to %1, but that file"),
        QStringLiteral("a link to one of KELVA Morvex's own files"), QString(),
        QStringLiteral(" and cannot be replaced"),
        QStringLiteral("Please rename or remove %1, or give the workbook another name, and import it again.")};
    return ownfiles::refusal(copyPath, words);
}

QByteArray delimitedSheet(const Sheet& sheet)
{
    QByteArray out;
    std::vector<TextField> fields(size_t(sheet.columns));
    for (const auto& row : sheet.rows) {
        for (size_t c = 0; c < fields.size(); ++c)
            fields[c].text = c < row.size() ? cellText(row[c]) : QString();
        out += delimitedLine(fields);
    }
    return out;
}

QString saveWorkbookCopy(const QString& workbookPath)
{
    const Workbook book = readWorkbook(workbookPath);
    const QString copy = workbookCopyPath(workbookPath);
    // Written beside its name through the writer of the clerk's files: a name that leads to one of the
    // program's own files is refused. The clerk named the workbook, not its copy, so the refusal says which
    // file was found and what to do about it. No own file bears a name ending in csv: this one is a link.
    if (ownfiles::isOwnFile(copy))
        throw dao::Error(filegate::kRefused, copyRefusal(copy));
    filegate::Writer staged(copy);
    try {
        writeFileWhole(staged.path(), delimitedSheet(book.sheets.at(size_t(book.active))));
    } catch (const dao::Error& e) {
        throw staged.giveUp(e);
    }
    staged.commit();
    return copy;
}

}  // namespace jet

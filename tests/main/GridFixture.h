#pragma once

#include "app/globals.h"
#include "db/feequery.h"
#include "db/schema.h"
#include "db/sessions.h"
#include "main/frmMain.h"
#include "platform/forms/controls.h"
#include "support/StartedProgram.h"

#include <QSignalBlocker>

// The program started on the small program folder cut down to the rows a grid case reads: the locality
// NEW YORK - MANHATTAN with GPCIs 1, session "Sample" (conversion factor 37.3374, work adjuster on) owning
// DATA0001 with the codes prepare() puts in, the OPPS and family tables empty. By default the six codes
// 0999926, 10000, 10003, 12345, 99213 and 9921326 (RVUs 1, 1, 1, 0.1; S1 12.5 each), the fee kind S2.
class GridFixture : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        // The rows go in through the connection the program then opens its main database on (one per file).
        g().MainDb = StartedProgram::db();
        dao::Database& d = db();
        d.Execute(
            "UPDATE LOCATION SET WORK = 1, PRACT = 1, MALP = 1 WHERE STATE = 'NEW YORK' AND \"DESC\" = 'MANHATTAN'");
        withFirstSession();
        for (const char* table : {"DATA0001", "DATAOPPSVIEW", "DME", "LAB", "JCD", "ASC", "DRG"})
            d.Execute(QString("DELETE FROM \"%1\"").arg(table));
        d.Execute(
            "UPDATE SESSIONS SET CURCONVF = 37.3374, CURCONVA = 0, PLIMCOL = 45, CURUSEADJ = -1 "
            "WHERE Session = 'Sample'");
        prepare(d);
        startMain({.workAdjuster = false});
    }

    // The session's rows as the case needs them, written before the program starts.
    virtual void prepare(dao::Database&)
    {
        for (const char* code : {"0999926", "10000", "10003", "12345", "99213", "9921326"})
            addCode(code);
    }

    // The program's own connection to its main database: what a case writes is a write of the program's.
    dao::Database& db() { return g().MainDb; }
    void addCode(const QString& codemod, double workz = 1, double nf = 1, double f = 1, double mrvu = 0.1,
                 const dao::Variant& tag = {}, const QString& table = "DATA0001")
    {
        db::insertRow(db(), table,
                      {{"Tag", tag},
                       {"CODEMOD", codemod},
                       {"CPT", codemod.left(5)},
                       {"MOD", codemod.mid(5)},
                       {"WORKZ", workz},
                       {"NF98WORK", nf},
                       {"F98WORK", f},
                       {"MRVU", mrvu},
                       {"calcflag", 1},
                       {"S1", 12.5}});
    }
    // The view shown in the selector without the view switch running.
    void showView(const QString& text)
    {
        const QSignalBlocker block(main->cmboCurrentView);
        main->cmboCurrentView->setCurrentIndex(main->cmboCurrentView->findText(text));
    }
    dao::Recordset& rows() { return main->Data1.Recordset(); }
    int rowOf(const QString& codemod)
    {
        for (int r = 0; r < rows().rowCount(); ++r)
            if (rows().cell(r, db::feecol::CodeMod).toString() == codemod)
                return r;
        return -1;
    }
    QString currentCode() { return rows().Fields(db::feecol::CodeMod).Value().toString(); }
    // Puts the grid's current cell on a row and column, as a keyboard move does.
    void goTo(const QString& codemod, int col)
    {
        main->dbg->setCurrentIndex(main->dbg->model()->index(rowOf(codemod), col));
    }
    dao::Variant stored(const QString& column, const QString& codemod, const QString& table = "DATA0001")
    {
        return db().scalar(QString("SELECT %1 FROM %2 WHERE CODEMOD = ?").arg(column, table), {codemod});
    }
};

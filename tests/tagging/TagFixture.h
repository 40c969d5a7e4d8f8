/*
 * Sets up a started program for the tagging tests. SetUp runs StartedProgram's SetUp and takes the
 * first session. It rewrites that session's code table and the specdesc, specfreq, THIST and
 * DATAOPPSVIEW tables, and only then starts the program and waits for it to settle. The helpers
 * open the tag window and switch the main window's view without firing its handlers. Others read
 * back what a case checks: the preview's rows, a table's tagged codes and the history texts in the
 * order they were written.
 */
#pragma once

#include "db/schema.h"
#include "support/StartedProgram.h"
#include "tagging/frmTag.h"

#include <QSignalBlocker>
#include <QStringList>

// The started program on its first session "Sample", whose code table holds only the rows a case needs;
// specdesc, specfreq, THIST and DATAOPPSVIEW hold the fixture's rows.
class TagFixture : public StartedProgram {
protected:
    // One row of the session's code table. The totals default to 10. The schedules and frequencies
    // default to a default-constructed dao::Variant, which codes() uses as Null.
    struct Code {
        QString codemod, cpt, mod, desc, status, opps;
        double nf = 10, ft = 10;
        dao::Variant s1, s2, s3, s5, freq1, freq2, freq3, freq5;
    };

    void SetUp() override
    {
        StartedProgram::SetUp();
        session = withFirstSession();
        dao::Database d = db();
        d.Execute(QStringLiteral("UPDATE SESSIONS SET CURUSEADJ = -1"));
        // The table is emptied before the rows of codes() go in, so a case sees exactly those
        // eight codes.
        d.Execute(QStringLiteral("DELETE FROM %1").arg(session.table));
        for (const Code& c : codes())
            db::insertRow(d, session.table,
                          {{"CODEMOD", c.codemod},
                           {"CPT", c.cpt},
                           {"MOD", c.mod},
                           {"DESC", c.desc},
                           {"STATUS", c.status},
                           {"OPPS_CAP_IND", c.opps},
                           {"NFTTOTAL", c.nf},
                           {"FTTOTAL", c.ft},
                           {"S1", c.s1},
                           {"S2", c.s2},
                           {"S3", c.s3},
                           {"S5", c.s5},
                           {"Freq1", c.freq1},
                           {"Freq2", c.freq2},
                           {"Freq3", c.freq3},
                           {"Freq5", c.freq5}});
        d.Execute(QStringLiteral("DELETE FROM specdesc"));
        // The "X" row sits among these specialty names as a description that is no specialty of
        // the list.
        for (const char* s : {"05-RADIOLOGY (70000 - 79999)", "09-ONCOLOGY RADIATION", "03-ONCOLOGY",
                              "02-SURGEON'S CARE", "03-NEPHROLOGY", "01-GENERAL PRACTICE", "X"})
            db::insertRow(d, "specdesc", {{"SPECDESC", QString::fromUtf8(s)}});
        d.Execute(QStringLiteral("DELETE FROM specfreq"));
        // Two of these names hold an apostrophe, as do descriptions in codes(). A query that
        // splices them in unquoted would fail on them.
        const std::pair<const char*, const char*> specfreq[] = {
            {"ONCOLOGY", "80050"}, {"ONCOLOGY", "99213"}, {"SURGEON'S CARE", "10022"}, {"O'BRIEN", "70010"}};
        for (const auto& [spec, code] : specfreq)
            db::insertRow(d, "specfreq",
                          {{"SPECDESC", QString::fromUtf8(spec)}, {"FirstOfHCPCS", QString::fromUtf8(code)}});
        d.Execute(QStringLiteral("DELETE FROM THIST"));
        d.Execute(QStringLiteral("DELETE FROM DATAOPPSVIEW"));
        // Each of the two codes gets one view row under the session's carrier and locality, and
        // one under carrier 99999, locality 09. A lookup that ignored the session's carrier and
        // locality would find each code twice.
        for (const char* code : {"99213", "70010"})
            for (const auto& [carrier, loc] :
                 {std::pair{session.carrier, session.loc}, std::pair{QString("99999"), QString("09")}})
                db::insertRow(d, "DATAOPPSVIEW",
                              {{"CODEMOD", code},
                               {"CPT", code},
                               {"MOD", ""},
                               {"DESC", QString(code) == "99213" ? "OFFICE VISIT OPPS" : "RADIOLOGIC EXAM OPPS"},
                               {"carrier", carrier},
                               {"locality", loc}});
        // Every row is written before start(), so the program starts on this data. main is kept
        // for showOppsView.
        main = &start();
        settleStarted();
    }
    void TearDown() override
    {
        // A case must leave the busy count at zero. It is checked before the base's TearDown runs.
        EXPECT_EQ(platform::busyCount(), 0);
        StartedProgram::TearDown();
    }

    // The session's codes: a code with three modifiers, statuses "g" and "G", OPPS indicators "Y" and "YC",
    // facility and non-facility totals that differ, schedules and frequencies Null, 0 and 5.
    static std::vector<Code> codes()
    {
        const dao::Variant null;
        // The fields are positional: codemod, cpt, mod, desc, status, opps, nf, ft, then s1, s2,
        // s3, s5, freq1, freq2, freq3, freq5. For example, 99213 gets NFTTOTAL 70, FTTOTAL 50 and
        // S2 = 5.
        return {
            {"10021", "10021", "", "FINE NEEDLE SURGEON'S BIOPSY", "A", "-", 10, 10, 5, null, null, null, null, null,
             null, null},
            {"1002126", "10021", "26", "FINE NEEDLE SURGEON'S BIOPSY", "A", "-", 10, 10, null, null, 5, null, null,
             null, null, null},
            {"10021TC", "10021", "TC", "FINE NEEDLE SURGEON'S BIOPSY", "A", "-", 10, 10, null, null, null, null, 5,
             null, null, null},
            {"10022", "10022", "", "FINE NEEDLE O'BRIEN BIOPSY", "g", "-", 10, 10, null, null, null, 0, null, null,
             null, null},
            {"70010", "70010", "", "RADIOLOGIC EXAM", "G", "Y", 10, 10, null, null, null, null, null, null, null, 5},
            {"80050", "80050", "", "GENERAL HEALTH PANEL", "X", "YC", 10, 10, 0, null, null, null, null, 0, null, null},
            {"99213", "99213", "", "OFFICE VISIT EST", "A", "YC", 70, 50, null, 5, null, null, null, null, null, null},
            {"99214", "99214", "", "OFFICE VISIT MOD", "A", "Y", 80, 60, null, null, null, null, null, null, 5, null},
        };
    }

    frmTag& open()
    {
        // Looks the window up by name and runs its Form_Activate before handing it over.
        auto* w = static_cast<frmTag*>(forms().getByName("frmTag"));
        w->Form_Activate();
        return *w;
    }
    void showOppsView()
    {
        // The blocker keeps the index change from reaching the combo's handlers, so only the index
        // moves to the second view.
        const QSignalBlocker block(main->cmboCurrentView);
        main->cmboCurrentView->setCurrentIndex(1);
    }
    // The preview's rows as code + modifier, in the order listed.
    static QStringList previewRows(frmTag& w)
    {
        QStringList rows;
        // Gives an empty list when the grid has no recordset yet, as before any preview.
        if (!w.Data(0).hasRecordset())
            return rows;
        dao::Recordset& rs = w.Data(0).Recordset();
        for (int r = 0; r < rs.rowCount(); ++r)
            rows << rs.cell(r, 0).toString() + rs.cell(r, 1).toString();
        return rows;
    }
    QStringList tagged(const QString& table = QString()) const
    {
        QStringList rows;
        // Reads the session's table unless another is named. The ORDER BY gives a list a case can
        // compare directly.
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT CODEMOD FROM %1 WHERE Tag = '+' ORDER BY CODEMOD")
                                                   .arg(table.isEmpty() ? session.table : table));
        for (; !rs.EOF(); rs.MoveNext())
            rows << rs[0].Value().toString();
        return rows;
    }
    QStringList history() const
    {
        QStringList rows;
        // THIST is emptied in SetUp, so rowid order follows the order in which the texts were
        // written.
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT HISTTEXT FROM THIST ORDER BY rowid"));
        for (; !rs.EOF(); rs.MoveNext())
            rows << rs[0].Value().toString();
        return rows;
    }

    // Filled in SetUp from withFirstSession(). Its table, carrier and loc key the rows written
    // above.
    testsupport::FirstSession session;
};

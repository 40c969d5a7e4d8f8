#pragma once

#include "reports/ReportsFixture.h"

#include "export/FullDisk.h"
#include "support/PdfText.h"

#include "platform/controls/BusyCursor.h"
#include "platform/forms/controls.h"
#include "platform/seam/Printer.h"
#include "reports/frmReports.h"
#include "reports/reportitems.h"
#include "reports/textreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>
#include <optional>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

// The text report printing of the report builder window: the started program with a session whose rows the tests
// choose, the builder with chosen items, and a run answered as the clerk answers it.
class PrintReportTest : public ReportsFixture {
protected:
    // The title of the run's messages.
    static inline const QString kTitle = QStringLiteral("Morvex Reports");

    explicit PrintReportTest(testsupport::SampleSize size = testsupport::SampleSize::Small) : ReportsFixture(size) {}
    void SetUp() override
    {
        ReportsFixture::SetUp();
        table = g().CurSesTab;
        // The page breaks depend on the font's line height: "Courier" is whatever the machine maps it to, so
        // the layouts are checked with a font the project installs.
        setParms("DEFPRT = 'DejaVu Sans Mono'");
    }
    // Keeps only the first n codes of the session.
    void keepRows(int n)
    {
        db().Execute(QStringLiteral("DELETE FROM %1 WHERE CODEMOD NOT IN (SELECT CODEMOD FROM %1 ORDER BY CODEMOD "
                                    "LIMIT %2)")
                         .arg(table)
                         .arg(n));
    }
    // Keeps the one code 99213 with the given assignments.
    void oneRow(const QString& assignments = QString())
    {
        db().Execute(QStringLiteral("DELETE FROM %1 WHERE CODEMOD <> '99213'").arg(table));
        if (!assignments.isEmpty())
            db().Execute(QStringLiteral("UPDATE %1 SET %2").arg(table, assignments));
    }
    // The builder with these items chosen, in this order.
    frmReportz& builder(const std::vector<int>& items)
    {
        frmReportz& w = openCustom();
        w.clearChosen();
        for (int item : items) {
            platform::addItem(w.lst(1), reports::reportItemText(item));
            platform::addItem(w.lst(3), QString::number(item));
        }
        return w;
    }
    // Prints, answering the prompt with OK and the printer dialog; returns the pages printed by this run.
    std::vector<QStringList> print(frmReportz& w, int pages)
    {
        const std::size_t before = seam.printer().printedPages().size();
        seam.expectMsgBox(QStringLiteral("%1 pages will be printed. Continue with printing?").arg(pages), vbOKCancel,
                          vbOK, kTitle);
        seam.answerPrinterDialog(true);
        seam.expectMsgBox(QStringLiteral("%1 pages were printed.").arg(pages), vbOKOnly, vbOK, kTitle);
        w.btn(1)->click();
        const auto& all = seam.printer().printedPages();
        return std::vector<QStringList>(all.begin() + before, all.end());
    }
    // The first row line of a page (after 2 + title + notice + empty + 3 headings + empty).
    static constexpr int kFirstRow = 9;

    QString table;
};

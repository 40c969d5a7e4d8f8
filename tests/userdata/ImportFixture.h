#pragma once

#include "support/StartedProgram.h"

#include "buildsettings.h"
#include "db/schema.h"
#include "platform/forms/controls.h"
#include "platform/jet/dbase.h"
#include "platform/jet/sheetfile.h"
#include "tagging/frmListSave.h"
#include "userdata/WinSeek.h"
#include "userdata/frmImport.h"
#include "userdata/frmTableSelect.h"
#include "userdata/prioryear.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A started main window on its first session, the program folder current, and a folder for import files.
class ImportWindows : public StartedProgram {
protected:
    explicit ImportWindows(testsupport::SampleSize size = testsupport::SampleSize::Small) : StartedProgram(size) {}
    void SetUp() override
    {
        StartedProgram::SetUp();
        startMain();
        QDir::setCurrent(folder.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(QDir::tempPath());
        StartedProgram::TearDown();
    }
    frmMain& main() { return forms().get<frmMain>(); }
    QString path(const QString& name) const { return files.filePath(name); }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An Access file holding the tables, each with the columns CPT and S1 and the rows given.
    void accessFile(const QString& name, const QStringList& tables, const jet::Rows& rows = {}, bool password = false)
    {
        dao::Database d = dao::CreateDatabase(path(name));
        for (const QString& t : tables) {
            d.CreateTable({t, {{"CPT", dao::FieldType::Text, 7}, {"S1", dao::FieldType::Double, 0}}, {}});
            for (const auto& r : rows)
                d.Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(dao::quoteIdentifier(t)), r);
        }
        if (password)
            d.SetPassword("secret");
        d.Close();
    }
    // A dBASE table of the files folder with the columns CPT C(7) and S1 N(10,2) holding the rows.
    void cptS1Dbf(const QString& name, const jet::Rows& rows = {})
    {
        jet::createDbf(path(name), {{"CPT", 'C', 7, 0}, {"S1", 'N', 10, 2}});
        std::vector<jet::DbfWrite> writes;
        for (const auto& r : rows)
            writes.push_back({-1, r});
        jet::writeDbf(path(name), jet::readDbf(path(name)), writes, {});
    }
    dao::Variant value(const QString& codemod, const QString& column)
    {
        return g().MainDb.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE CODEMOD = ?")
                                     .arg(dao::quoteIdentifier(column), dao::quoteIdentifier(g().CurSesTab)),
                                 {codemod});
    }
    QStringList sessionRows() { return testsupport::tableRows(g().MainDb, g().CurSesTab); }

    // Continue in the import window, the file dialog answered with the file.
    void importFrom(const QString& file)
    {
        seam.answerFileDialog(file);
        forms().get<frmImport>().Command1->click();
    }

    // The commands that bring values from a file the clerk chooses into the session, run whole through their
    // windows, and the files they read, each holding `code`.

    // The n-th five-digit code of the session, counted from 0 in code order.
    QString sessionCode(int n)
    {
        return g()
            .MainDb
            .scalar(QStringLiteral("SELECT CODEMOD FROM %1 WHERE length(CODEMOD) = 5 AND CODEMOD GLOB '[0-9]*' ORDER "
                                   "BY CODEMOD LIMIT 1 OFFSET %2")
                        .arg(dao::quoteIdentifier(g().CurSesTab))
                        .arg(n))
            .toString();
    }
    // The code's values as before any command brought some: S1 and Freq1 1, no tag.
    void resetValues(const QString& code)
    {
        g().MainDb.Execute(QStringLiteral("UPDATE %1 SET S1 = 1, Freq1 = 1, Tag = NULL WHERE CODEMOD = ?")
                               .arg(dao::quoteIdentifier(g().CurSesTab)),
                           {code});
    }
    // A prior year's kelva.mdb whose session "Last year" holds the code with S1 42.5 and Freq1 3.
    static void priorYearFile(const QString& file, const QString& code)
    {
        dao::Database p = dao::CreateDatabase(file);
        db::createSchema(p, {"PARMS_CL", "SESSIONS", "DATA0000"}, true);
        db::insertRow(p, "SESSIONS", {{"Session", "Last year"}, {"SESTAB", "DATA0004"}});
        db::createSessionCodeTable(p, "DATA0004", "");
        db::insertRow(p, "DATA0004", {{"CODEMOD", code}, {"S1", 42.5}, {"Freq1", 3.0}});
        p.SetPassword(QString::fromUtf8(build::DbPassword));
        p.Close();
    }
    // The prior year's carry-over from the file, its first session chosen.
    void carryOverPriorYear(const QString& file)
    {
        WinSeek& w = load<WinSeek>();
        seam.expectMsgBox(prioryear::kNote, vbOKCancel, vbOK, prioryear::kNoteTitle);
        seam.answerFileDialog(file);
        w.btn_Click(2);
        platform::setListIndex(w.List1, 0);
        seam.expectMsgBox(prioryear::kImported, vbOKOnly);
        w.btn_Click(0);
    }
    // A prior year's saved tag lists, its list "OLD" tagging the code.
    static void tagListFile(const QString& file, const QString& code)
    {
        dao::Database d = dao::CreateDatabase(file);
        d.Execute("CREATE TABLE taglist (tagname TEXT(15), tagcodemod TEXT(8))");
        d.Execute("INSERT INTO taglist VALUES ('OLD', ?)", {code});
        d.Close();
    }
    // The tag-list window, with no lists of this year, loads the prior year's lists of the file and applies
    // "OLD".
    void applyPriorYearTagList(const QString& file)
    {
        QFile::remove(frmListSave::tagListPath());
        seam.expectMsgBox(
            "There are no current lists available. Click the Load Prior Year button or select the Create List Tab "
            "to continue.",
            vbOKOnly);
        auto& w = *static_cast<frmListSave*>(forms().getByName("frmListSave"));
        seam.answerFileDialog(file);
        seam.expectMsgBox("List(s) loaded", vbOKOnly);
        w.btn_Click(5);
        w.Combo1->setCurrentIndex(w.Combo1->findText("OLD"));
        seam.expectMsgBox("Tagged list load complete.", vbOKOnly);
        w.btn_Click(11);
    }
    // An Access file of one table whose columns are CPT and `column`, holding the code with `value`.
    static void valueFile(const QString& file, const QString& table, const QString& column, const QString& code,
                          double value)
    {
        dao::Database d = dao::CreateDatabase(file);
        d.Execute(QStringLiteral("CREATE TABLE %1 (CPT TEXT(7), %2 REAL)").arg(table, column));
        d.Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table), {code, value});
        d.Close();
    }
    // The imports of the File menu and of the fee manager take the first table of an Access file.
    void chooseFirstTable()
    {
        seam.onModal<frmTableSelect>([](frmTableSelect& w) { w.Command1(0)->click(); });
    }

    QTemporaryDir files;
};

/*
 * Builds a fresh database in a temporary folder with a session table DATA0001 of three codes. One
 * code has quotes, line breaks and commas in its text, one has no non-facility practice expense,
 * and one has calcflag 0. source() gives the factors and table that exportquery::build needs, and
 * rows() opens the query it builds. expectCells compares the cells a reader gives back with the
 * expected texts, matching numbers by value and line breaks as LF.
 */
#pragma once

#include "db/feequery.h"
#include "db/schema.h"
#include "db/sessions.h"
#include "export/rules/exportquery.h"
#include "platform/dao/Database.h"
#include "platform/jet/sheetfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A session table DATA0001 of three codes whose amounts are whole cents at the factors below, beside an
// empty DATAOPPSVIEW; the files the tests write go into the same temporary folder.
class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::CreateDatabase(dir.filePath("fees.mdb"));
        db::createSchema(db, {"DATA0000", "DATAOPPSVIEW"}, false);
        // DATA0001 takes DATA0000's layout, and the code rows are added to it directly below.
        db::createSessionCodeTable(db, "DATA0001", "DATA0000");
        // Factors 1, 1, 1 and a conversion factor of 10: the non-facility P of 00100 is 31, the facility 25.
        db::insertRow(db, "DATA0001", {{"Tag", "+"},           {"CODEMOD", "00100"}, {"CPT", "00100"},
                                       {"STATUS", "A"},        {"DESC", longDesc()}, {"LDESC", "Long \"quoted\", text"},
                                       {"WORKZ", 2},           {"NF98WORK", 1},      {"F98WORK", 0.4},
                                       {"MRVU", 0.1},          {"calcflag", 1},      {"NFRBPERVU", 1.25},
                                       {"NFTPERVU", 0.5},      {"FRBPERVU", 0.07},   {"FTPERVU", 0.5},
                                       {"NFRBTOTAL", 3},       {"NFTTOTAL", 2.6},    {"FTTOTAL", 2.5},
                                       {"GLOBAL", "090"},      {"S1", 12.5},         {"Freq1", 3},
                                       {"NOTES", "a\"b\r\nc"}, {"USRDF", "x,y"},     {"NON_PE_OPPS", 0.25}});
        // No non-facility practice expense: the three non-facility amounts are Null.
        db::insertRow(db, "DATA0001",
                      {{"CODEMOD", "99213"},
                       {"CPT", "99213"},
                       {"STATUS", "A"},
                       {"DESC", "Caf\u00e9"},
                       {"WORKZ", 1},
                       {"F98WORK", 0.4},
                       {"MRVU", 0.1},
                       {"calcflag", 1},
                       {"NFRBPERVU", 0},
                       {"NFTPERVU", 12.25},
                       {"FRBPERVU", 0},
                       {"FTPERVU", 0},
                       {"NFRBTOTAL", 0},
                       {"NFTTOTAL", 0},
                       {"FTTOTAL", 0}});
        // Not paid by the formula.
        db::insertRow(db, "DATA0001",
                      {{"CODEMOD", "9921426"},
                       {"CPT", "99214"},
                       {"MOD", "26"},
                       {"WORKZ", 0},
                       {"NF98WORK", 1},
                       {"F98WORK", 1},
                       {"MRVU", 0},
                       {"calcflag", 0},
                       {"NFRBPERVU", 0},
                       {"NFTPERVU", 0},
                       {"FRBPERVU", 0},
                       {"FTPERVU", 0},
                       {"NFRBTOTAL", 0},
                       {"NFTTOTAL", 0},
                       {"FTTOTAL", 0}});
    }

    // The text is 9 characters with two quotation marks, then 191 letters, for 200 in all.
    static QString longDesc() { return "Say \"hi\" " + QString(191, 'd'); }

    static exportquery::Source source(db::FeeList list = db::FeeList::All)
    {
        exportquery::Source s;
        // Setting every factor to 1 and the conversion factor to 10 makes the fixture's amounts
        // come out as whole cents.
        s.factors = {1.0, 1.0, 1.0, 1.0, 10.0};
        // The blanks around the name are kept, so every query built here also runs against a
        // padded table name.
        s.sessionTable = " DATA0001 ";
        s.list = list;
        return s;
    }

    dao::Recordset rows(exportquery::Form form = exportquery::Form::Session, db::FeeList list = db::FeeList::All)
    {
        // The query's parameters go to OpenRecordset with its SQL, so every placeholder the
        // builder writes is bound.
        const db::FeeQuery q = exportquery::build(source(list), form);
        return db.OpenRecordset(q.sql, q.params);
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        // A missing file reads as "<missing>" rather than as nothing, so it never compares equal
        // to an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    dao::Database db;
};

// Cells as a reader gives them, compared with the texts written: a number equals a text that reads as it.
inline void expectCells(const jet::Rows& read, const std::vector<std::vector<QString>>& expected, const char* who)
{
    // ASSERT_EQ returns from the function on a count mismatch, so the loop below never indexes
    // past the rows read.
    ASSERT_EQ(read.size(), expected.size()) << who;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            // The readers give a line break inside a field as LF.
            const QString want = QString(expected[r][c]).replace("\r\n", "\n");
            // A row shorter than expected reads its missing cells as Null, so expected empty cells
            // at the end still pass.
            const dao::Variant got = c < read[r].size() ? read[r][c] : dao::Variant();
            // An expected empty text accepts either Null or an empty string, whichever the reader
            // returns.
            if (want.isEmpty()) {
                EXPECT_TRUE(got.isNull() || got.toString().isEmpty()) << who << " row " << r << " col " << c;
            } else if (got.type() == dao::Variant::Type::Double) {
                double n = 0;
                // The expected text must parse as a number within 1e-9 of the cell. For example,
                // "12.5" matches a double 12.5, and text that fails to parse fails the check.
                EXPECT_TRUE(dao::parseNumber(want, &n) && std::abs(n - got.toDouble()) < 1e-9)
                    << who << " row " << r << " col " << c << ": " << want.toStdString() << " read as "
                    << got.toDouble();
            } else {
                // Line breaks are normalized on both sides, so a CRLF inside a field matches the
                // LF form expected.
                EXPECT_EQ(got.toString().replace("\r\n", "\n"), want) << who << " row " << r << " col " << c;
            }
        }
    }
}

/*
 * Checks backupset without any database. converted is run for each Conversion kind over a table of
 * cases. backupNote is checked for its length limit, and setFiles for choosing a set's files from
 * names alone.
 */
#include "userdata/backupset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using backupset::Conversion;

// One row per conversion; name becomes the test's suffix through the naming lambda below.
struct ConversionCase {
    const char* name;
    Conversion conversion;
    dao::Variant source;
    dao::Variant expected;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, GivesTheStoredValue)
{
    const dao::Variant v = backupset::converted(GetParam().conversion, GetParam().source);
    // Nullness is checked on its own beside the text, so a null result cannot pass as an empty
    // string.
    EXPECT_EQ(v.isNull(), GetParam().expected.isNull());
    EXPECT_EQ(v.toString(), GetParam().expected.toString());
}

// Amounts round to two places (-3.456 gives "-3.46"). RvuText drops the leading zero (0.5 gives
// ".50") but keeps 12 as "12.00".
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionTest,
    ::testing::Values(
        ConversionCase{"AmountZero", Conversion::Amount, 0.0, QStringLiteral("0.00")},
        ConversionCase{"AmountHalf", Conversion::Amount, 12.5, QStringLiteral("12.50")},
        ConversionCase{"AmountNegative", Conversion::Amount, -3.456, QStringLiteral("-3.46")},
        ConversionCase{"RvuHalf", Conversion::RvuText, 0.5, QStringLiteral(".50")},
        ConversionCase{"RvuZero", Conversion::RvuText, 0.0, QStringLiteral(".00")},
        ConversionCase{"RvuTwelve", Conversion::RvuText, 12.0, QStringLiteral("12.00")},
        ConversionCase{"NullStaysEmpty", Conversion::Amount, dao::Variant(), dao::Variant()},
        ConversionCase{"DoubleOfText", Conversion::Double, QStringLiteral("2.5"), 2.5},
        ConversionCase{"UserFieldXs", Conversion::UserField, QStringLiteral("XXXXXXX"), dao::Variant()},
        ConversionCase{"UserFieldSmallXs", Conversion::UserField, QStringLiteral("xxxxxxx"), QStringLiteral("xxxxxxx")},
        ConversionCase{"EmptyNote", Conversion::Note, QString(""), dao::Variant()},
        ConversionCase{"NoteLineBreaks", Conversion::Note, QStringLiteral("a\r\nb\nc\rd"), QStringLiteral("a  b c d")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackupNote, NeverLongerThan150)
{
    // 149 'a's, CR LF, then "zzz". The CR becomes a space and the text is cut at 150, leaving the
    // 149 'a's and one space.
    EXPECT_EQ(backupset::backupNote(QString(149, 'a') + "\r\nzzz"), QString(149, 'a') + " ");
}

TEST(BackupSetFiles, SetIsTheListFileTheListedAndSessionNamedFiles)
{
    QTemporaryDir dir;
    for (const char* name : {"backupAllSess.mdb", "DATA0001.mdb", "data00031.MDB", "taglist.mdb", "DATA.mdb",
                             "DATA12.mdb.bak", "notes.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList files = backupset::setFiles(dir.path());
    // Sorted first, so only which files are listed is checked. The case-sensitive sort puts
    // DATA0001.mdb before backupAllSess.mdb and data00031.MDB.
    files.sort();
    // The list file cannot be read here: only the names tell the set apart.
    EXPECT_EQ(files, QStringList({"DATA0001.mdb", "backupAllSess.mdb", "data00031.MDB"}));
}

}  // namespace

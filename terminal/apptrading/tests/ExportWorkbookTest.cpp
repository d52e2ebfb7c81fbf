// The workbook writer read back by openpyxl: typed cells, texts that look like formulas,
// CJK texts and folder names, names that never replace an earlier export, and failed saves
// that leave nothing behind.

#include "ExportReadBack.h"

#include "ExportWorkbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(ExportWorkbook, CellsKeepTheirTypesAndFormulaLikeTextsStayText)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/导出 目录");
    ASSERT_TRUE(QDir().mkpath(dir));
    ExportWorkbook book;
    ASSERT_TRUE(book.begin(dir));
    book.text(0, 0, QStringLiteral("Code"));
    book.text(0, 1, QStringLiteral("名称"));
    book.text(0, 2, QString()); // the empty last title
    struct Row {
        QString text;
        double number;
    };
    const Row rows[] = {{QStringLiteral("=SUM(A1:A2)"), 5},
                        {QStringLiteral("+1"), 12.5},
                        {QStringLiteral("@x"), -3},
                        {QStringLiteral("腾讯控股"), 0.0001}};
    int r = 1;
    for (const Row& row : rows) {
        book.text(r, 0, row.text);
        book.number(r, 1, row.number);
        ++r;
    }
    const QString path = book.commit(QStringLiteral("20240510093000"), QStringLiteral(".xlsx"));
    ASSERT_EQ(path, dir + QStringLiteral("/20240510093000.xlsx"));
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("20240510093000.xlsx")});

    const ReadBackSheet s = readBack(path);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.sheets, QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(s.columns, 3);
    EXPECT_EQ(s.text(1, 2), QStringLiteral("名称"));
    EXPECT_EQ(s.type(1, 3), QStringLiteral("none"));
    r = 2;
    for (const Row& row : rows) {
        EXPECT_EQ(s.type(r, 1), QStringLiteral("str")) << r;
        EXPECT_EQ(s.text(r, 1), row.text) << r;
        EXPECT_DOUBLE_EQ(s.value(r, 2).toDouble(), row.number) << r;
        ++r;
    }
    EXPECT_EQ(s.type(2, 2), QStringLiteral("int"));
    EXPECT_EQ(s.type(3, 2), QStringLiteral("float"));
}

TEST(ExportWorkbook, ExportsInTheSameSecondGetNumberedNamesAndReplaceNothing)
{
    QTemporaryDir tmp;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        ExportWorkbook book;
        ASSERT_TRUE(book.begin(tmp.path()));
        book.number(0, 0, i);
        paths << book.commit(QStringLiteral("20240510093000"), QStringLiteral("_position.xlsx"));
    }
    EXPECT_EQ(filesIn(tmp.path()), (QStringList{QStringLiteral("20240510093000_position.xlsx"),
                                                QStringLiteral("20240510093000_position_2.xlsx"),
                                                QStringLiteral("20240510093000_position_3.xlsx")}));
    for (int i = 0; i < 3; ++i) {
        const ReadBackSheet s = readBack(paths[i]);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.value(1, 1).toInt(), i) << "each file keeps its own contents";
    }
}

TEST(ExportWorkbook, AFolderThatIsMissingOrGoneLeavesNoFile)
{
    QTemporaryDir tmp;
    ExportWorkbook missing;
    EXPECT_FALSE(missing.begin(tmp.path() + QStringLiteral("/nowhere")));
    EXPECT_TRUE(missing.commit(QStringLiteral("x"), QStringLiteral(".xlsx")).isEmpty());

    const QString dir = tmp.path() + QStringLiteral("/gone");
    ASSERT_TRUE(QDir().mkpath(dir));
    ExportWorkbook book;
    ASSERT_TRUE(book.begin(dir));
    book.text(0, 0, QStringLiteral("a"));
    ASSERT_TRUE(QDir(dir).removeRecursively());
    EXPECT_TRUE(book.commit(QStringLiteral("x"), QStringLiteral(".xlsx")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST(ExportWorkbook, AReadOnlyFolderLeavesNoFile)
{
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the full-disk case covers the failure";
    QTemporaryDir tmp;
    ASSERT_TRUE(QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::ExeOwner));
    ExportWorkbook book;
    if (book.begin(tmp.path())) book.text(0, 0, QStringLiteral("a"));
    EXPECT_TRUE(book.commit(QStringLiteral("x"), QStringLiteral(".xlsx")).isEmpty());
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(filesIn(tmp.path()).isEmpty());
}

TEST(ExportWorkbook, AFullDiskFailsTheSaveAndRemovesTheTemporaryFile)
{
    QTemporaryDir tmp;
    ExportWorkbook book;
    ASSERT_TRUE(book.begin(tmp.path()));
    // Enough distinct texts that the compressed workbook cannot fit in the limit below.
    for (int r = 0; r < 4000; ++r) book.text(r, 0, QStringLiteral("row %1 %2").arg(r).arg(r * 7919));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString path = book.commit(QStringLiteral("x"), QStringLiteral(".xlsx"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(filesIn(tmp.path()).isEmpty());
}

} // namespace

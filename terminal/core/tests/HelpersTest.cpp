#include "TestSupport.h"

#include <SarvikCore/QDirOrQFileHelper.h>
#include <SarvikCore/QMD5Helper.h>
#include <SarvikCore/UnixTimeToQDateTime.h>

#include <QDir>
#include <QFileInfo>

TEST(QMD5HelperTest, GivesUpperCaseDigestOfUtf8Bytes)
{
    const struct {
        QString text;
        const char* digest;
    } cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"), "A7BAC2239FCDCB3A067903D8077C4A07"},
    };
    for (const auto& c : cases) {
        QString result = QStringLiteral("replaced");
        QMD5Helper::MD5Encode(c.text, result);
        EXPECT_EQ(result.toStdString(), c.digest);
    }
}

TEST(QDirOrQFileHelperTest, CreatesMissingParentsAndLeavesFilesAlone)
{
    TempFolder temp;
    const QString nested = QString::fromStdString(temp.file("a/b/c"));
    QDirOrQFileHelper::isDirExist(nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
    QDirOrQFileHelper::isDirExist(nested); // existing: nothing changes
    EXPECT_TRUE(QFileInfo(nested).isDir());

    const std::string file = temp.file("plain");
    writeFile(file, "content");
    QDirOrQFileHelper::isDirExist(QString::fromStdString(file));
    EXPECT_EQ(readFile(file), "content");
}

TEST(UnixTimeToQDateTimeTest, ConvertsWholeSecondsWrapsAndRejectsNegative)
{
    const struct {
        qint64 milliseconds;
        qint64 seconds;
    } cases[] = {
        {0, 0},
        {1999, 1},
        {1600000000123, 1600000000},
        {(qint64(1) << 32) * 1000 + 5000, 5}, // wraps modulo 2^32 seconds
    };
    for (const auto& c : cases) {
        const QDateTime t = UnixTimeToQDateTime::UnixMilliSecondToQDateTime(c.milliseconds);
        EXPECT_EQ(t.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(t.toSecsSinceEpoch(), c.seconds) << c.milliseconds;
        EXPECT_EQ(t.time().msec(), 0);
    }
    EXPECT_FALSE(UnixTimeToQDateTime::UnixMilliSecondToQDateTime(-1).isValid());
    EXPECT_FALSE(UnixTimeToQDateTime::UnixMilliSecondToQDateTime(-86400000).isValid());
}

#include "StationTestSupport.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <string>

// The language files shipped beside the program, as the build copied them.
namespace {

const QString kFolder = QStringLiteral(QV_STATION_LANGUAGE_DIR);
const QString kFiles[] = {QStringLiteral("English.ini"), QStringLiteral("Sim_chinese.ini")};

QSet<QString> keysOf(const QString& file, const QString& group)
{
    QSettings ini(kFolder + QLatin1Char('/') + file, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(group);
    const QStringList keys = ini.childKeys();
    return QSet<QString>(keys.begin(), keys.end());
}

class LanguageFilesTest : public ::testing::Test {
protected:
    // The other tests of this program expect the placeholder texts "T<n>" and "E<n>".
    void TearDown() override { ASSERT_TRUE(StationTest::loadPlaceholderTexts()); }
};

} // namespace

TEST_F(LanguageFilesTest, BothFilesNameTheSameNumbers)
{
    for (const QString& group : {QStringLiteral("Text"), QStringLiteral("Error")}) {
        const QSet<QString> english = keysOf(kFiles[0], group);
        const QSet<QString> chinese = keysOf(kFiles[1], group);
        EXPECT_FALSE(english.isEmpty()) << group.toStdString();
        for (const QString& key : english) {
            bool ok = false;
            key.toInt(&ok);
            EXPECT_TRUE(ok) << "not a number: " << key.toStdString();
        }
        EXPECT_TRUE(QSet<QString>(english).subtract(chinese).isEmpty()) << "only in English: " << group.toStdString();
        EXPECT_TRUE(QSet<QString>(chinese).subtract(english).isEmpty()) << "only in Chinese: " << group.toStdString();
    }
}

// A number written twice in one section hides one of its texts: the reader keeps only one.
TEST_F(LanguageFilesTest, EachNumberOnceInItsSection)
{
    for (const QString& file : kFiles) {
        QFile f(kFolder + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << file.toStdString();
        QString section;
        QSet<QString> seen;
        QStringList twice;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line;
                continue;
            }
            const int eq = line.indexOf(QLatin1Char('='));
            if (line.startsWith(QLatin1Char(';')) || eq <= 0) continue;
            const QString key = section + line.left(eq);
            if (seen.contains(key)) twice << key;
            seen.insert(key);
        }
        EXPECT_TRUE(twice.isEmpty()) << file.toStdString() << ": " << twice.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(LanguageFilesTest, KeyTextsAnswerThroughTheTranslator)
{
    // Main title parts, page names, login form, settings, bottom bar, fill notice.
    const int keyTexts[] = {7,   12,  19,  20,  22,  28,  44,  46,  170, 191, 192, 196,
                            197, 206, 209, 223, 224, 386, 693, 701, 716, 720, 721, 968};
    const int errors[] = {1001, 1002, 1003, 1004, 1005, 2001, 2002, 2003, 2004, 3001, 9999};
    for (const QString& file : kFiles) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(LTranslater::loadFile(kFolder + QLatin1Char('/') + file));
        for (int n : keyTexts) EXPECT_FALSE(LTranslater::getTranstext(n).trimmed().isEmpty()) << n;
        for (int n : errors) EXPECT_FALSE(LTranslater::errorMsg(n).trimmed().isEmpty()) << n;
        // Quoting never leaks into a text.
        for (int n = 0; n <= 2000; ++n) EXPECT_FALSE(LTranslater::getTranstext(n).contains(QLatin1Char('"'))) << n;
    }
    // Texts glued to what precedes them keep their leading blank.
    ASSERT_TRUE(LTranslater::loadFile(kFolder + QStringLiteral("/English.ini")));
    EXPECT_TRUE(LTranslater::getTranstext(41).startsWith(QLatin1Char(' ')));
    EXPECT_EQ(LTranslater::getTranstext(701), QStringLiteral("Log in"));
    ASSERT_TRUE(LTranslater::loadFile(kFolder + QStringLiteral("/Sim_chinese.ini")));
    EXPECT_EQ(LTranslater::getTranstext(701), QString::fromUtf8("登录"));
}

// English texts read with ASCII punctuation; a Chinese comma or bracket inside English words is
// a leftover of the Chinese text. (Read line by line: the ini reader splits texts at commas.)
TEST_F(LanguageFilesTest, EnglishTextsHoldNoFullWidthPunctuation)
{
    // An ellipsis is three ASCII dots: neither the Chinese "……" nor a single "…".
    const QString fullWidth = QString::fromUtf8("，。：；！？（）、《》【】“”‘’…");
    QFile f(kFolder + QStringLiteral("/English.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    int texts = 0;
    QStringList found;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char(';')) || line.indexOf(QLatin1Char('=')) <= 0) continue;
        ++texts;
        for (const QChar c : line)
            if (fullWidth.contains(c)) {
                found << line;
                break;
            }
        if (line.contains(QLatin1String("....")) && !found.contains(line)) found << line;
    }
    EXPECT_GT(texts, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// Texts whose wording must say what the pages use them for: a number shared by a menu entry
// and a column must not read as something else in either language.

#include "StationTestSupport.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QString>
#include <QTextStream>

// A named namespace: a unity batch joins this file with the other tests.
namespace languageroles {

QString textOf(const QString& file, int number)
{
    QSettings ini(QStringLiteral(QV_STATION_LANGUAGE_DIR) + QLatin1Char('/') + file, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(QStringLiteral("Text/%1").arg(number)).toString();
}

// A case may load the real language files: the program's placeholder texts are back after it.
class LanguageRoles : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(StationTest::loadPlaceholderTexts()); }
};

TEST_F(LanguageRoles, ActionAndColumnTextsSayWhatTheyAreUsedFor)
{
    const struct {
        int number;
        const char* use;
        const char* english; // a word the English text holds
        const char* chinese; // and the Chinese one
    } cases[] = {
        // The cancel entry of the order menus, the cancel button's tool tip and the cancel link
        // of a queued loan order.
        {458, "cancel action", "Cancel", "撤"},
        // The best-bid column of the quote tables, beside 377 (best ask).
        {376, "best bid column", "Bid", "买一"},
        {377, "best ask column", "Ask", "卖一"},
        // The order ticket's buttons ("Buy F5"), the direction columns and the fill notice:
        // a word that starts a button or a cell.
        {166, "buy", "Buy", "买"},
        {167, "sell", "Sell", "卖"},
        // The trade settings' prompt boxes store 1 (checked) to skip the trading page's
        // confirmation: a checked box must not read as "confirm".
        {238, "skip new-order confirmation", "Skip", "不再"},
        {239, "skip amendment confirmation", "Skip", "不再"},
        {240, "skip cancel confirmation", "Skip", "不再"},
        {241, "skip cancel-all confirmation", "Skip", "不再"},
        {242, "skip quick-order confirmation", "Skip", "不再"},
        // The contact dialog's second caption stands over the Hong Kong telephone number.
        {212, "Hong Kong hotline", "Hong Kong", "香港"},
        // The message dialog's button opens the account-opening page, not a folder.
        {14, "open an account", "account", "开户"},
        // The heading over the two colour choices is neither of them.
        {9545, "price colour heading", "colour", "颜色"},
        // The title bar's first button restores the trading page's layout, not the window.
        {9549, "layout restore tool tip", "layout", "布局"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        EXPECT_TRUE(textOf(QStringLiteral("English.ini"), c.number).contains(QLatin1String(c.english)))
            << textOf(QStringLiteral("English.ini"), c.number).toStdString();
        EXPECT_TRUE(textOf(QStringLiteral("Sim_chinese.ini"), c.number).contains(QString::fromUtf8(c.chinese)))
            << textOf(QStringLiteral("Sim_chinese.ini"), c.number).toStdString();
    }
}

// Every text reads as the file writes it: an unquoted text with a comma comes back from the
// ini reader as a list, and joining it again loses the space after each comma.
TEST_F(LanguageRoles, EveryTextReadsAsTheFileWritesIt)
{
    for (const char* name : {"English.ini", "Sim_chinese.ini"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(QV_STATION_LANGUAGE_DIR) + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(LTranslater::loadFile(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream in(&file);
        in.setCodec("UTF-8");
        bool inTexts = false;
        int checked = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith(QLatin1Char('['))) inTexts = line == QLatin1String("[Text]");
            const int eq = line.indexOf(QLatin1Char('='));
            bool isNumber = false;
            const int number = eq > 0 ? line.left(eq).toInt(&isNumber) : -1;
            if (!inTexts || !isNumber) continue;
            QString written = line.mid(eq + 1);
            if (written.contains(QLatin1Char('\\'))) continue; // escapes: the reader's own business
            if (written.size() >= 2 && written.startsWith(QLatin1Char('"')) && written.endsWith(QLatin1Char('"')))
                written = written.mid(1, written.size() - 2);
            else
                written = written.trimmed();
            EXPECT_EQ(LTranslater::getTranstext(number), written) << number;
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

} // namespace languageroles

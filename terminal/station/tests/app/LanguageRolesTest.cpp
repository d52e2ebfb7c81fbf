// Texts whose wording must say what the pages use them for: a number shared by a menu entry
// and a column must not read as something else in either language.

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

// A named namespace: a unity batch joins this file with the other tests.
namespace languageroles {

QString textOf(const QString& file, int number)
{
    QSettings ini(QStringLiteral(QV_STATION_LANGUAGE_DIR) + QLatin1Char('/') + file, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(QStringLiteral("Text/%1").arg(number)).toString();
}

TEST(LanguageRoles, ActionAndColumnTextsSayWhatTheyAreUsedFor)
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        EXPECT_TRUE(textOf(QStringLiteral("English.ini"), c.number).contains(QLatin1String(c.english)))
            << textOf(QStringLiteral("English.ini"), c.number).toStdString();
        EXPECT_TRUE(textOf(QStringLiteral("Sim_chinese.ini"), c.number).contains(QString::fromUtf8(c.chinese)))
            << textOf(QStringLiteral("Sim_chinese.ini"), c.number).toStdString();
    }
}

} // namespace languageroles

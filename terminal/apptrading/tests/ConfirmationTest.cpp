#include "TradePrompts.h"

#include <SarvikAppTrading/TradeMessage.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

QString t(int n) { return LTranslater::getTranstext(n); }

// Runs `act` on the modal dialog once its event loop runs.
void whenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

QList<QString> orderLines(const QString& title, const QString& type, const QString& side, const QString& qty,
                          const QString& price)
{
    return {title, type, side, qty, price, QStringLiteral("Today")};
}

void press(QWidget* target, int key, bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

void release(QWidget* target, int key, bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

TEST(TradeMessage, EstimatesTheAmountOfPricedOrders)
{
    const struct {
        const char* title;
        QString type;
        const char* qty;
        const char* price;
        const char* amount;
    } cases[] = {
        {"AAPL@190C 00700", t(68), "2", "1.5", "300.00"},
        {"00700 Tencent", t(68), "2", "1.5", "3.00"},
        {"00700 Tencent", t(68), "1,000", "2.5", "2,500.00"},
        {"00700 Tencent", t(68), "1960", "2.5", "4,900.00"},
        {"AAPL Apple", t(68), "2.5", "10", "25.00"},
        {"00700 Tencent", t(68), "0", "2.5", "--"},
        {"00700 Tencent", t(68), "abc", "x", "--"},
    };
    for (const auto& c : cases) {
        TradeMessage dialog(t(12));
        dialog.SetPaintValue(orderLines(QString::fromUtf8(c.title), c.type, t(166), QString::fromLatin1(c.qty),
                                        QString::fromLatin1(c.price)), 0);
        EXPECT_TRUE(dialog.hasAmountRow()) << c.title;
        // Written as the ticket writes its amount, group separators and all.
        EXPECT_EQ(dialog.amountText(), QString::fromLatin1(c.amount)) << c.title << " " << c.qty;
    }
}

TEST(TradeMessage, NotesAndButtonFollowTheOrderKind)
{
    TradeMessage special(t(12));
    special.SetPaintValue(orderLines(QStringLiteral("AAPL"), t(928), t(166), QStringLiteral("1"), QStringLiteral("1")), 0);
    EXPECT_FALSE(special.notes().isEmpty());
    EXPECT_EQ(special.okButton()->objectName(), QStringLiteral("buyButton"));

    TradeMessage plainSell(t(12));
    plainSell.SetPaintValue(orderLines(QStringLiteral("AAPL"), t(68), t(167), QStringLiteral("1"), QStringLiteral("1")), 0);
    EXPECT_TRUE(plainSell.notes().isEmpty());
    EXPECT_EQ(plainSell.okButton()->objectName(), QStringLiteral("buyButton"));

    TradeMessage conditionSell(t(583));
    conditionSell.SetPaintValue({QStringLiteral("AAPL"), t(68), t(167), QStringLiteral("1"), QStringLiteral("1"),
                                 QStringLiteral(">= 10"), QStringLiteral("12-31"), QStringLiteral("0"), QStringLiteral("1")}, 0);
    EXPECT_EQ(conditionSell.okButton()->objectName(), QStringLiteral("sellButton"));
    EXPECT_FALSE(conditionSell.notes().isEmpty());
    EXPECT_FALSE(conditionSell.hasAmountRow());

    TradeMessage lending(t(12));
    lending.SetPaintValue({QStringLiteral("00700"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d")}, 1);
    EXPECT_TRUE(lending.checkBox()->isHidden());
    TradeMessage order(t(12));
    order.SetPaintValue(orderLines(QStringLiteral("AAPL"), t(68), t(166), QStringLiteral("1"), QStringLiteral("1")), 0);
    EXPECT_EQ(lending.width(), order.width() / 3 * 2);
}

// Short and long lists of every layout paint without reading past their end.
TEST(TradeMessage, PaintsListsOfAnyLength)
{
    for (const QString& title : {t(12), t(583)}) {
        for (int kind : {0, 1}) {
            QImage none;
            for (int n = 0; n <= 12; ++n) {
                QList<QString> lines;
                for (int i = 0; i < n; ++i) lines << QStringLiteral("line %1").arg(i);
                TradeMessage dialog(title);
                dialog.SetPaintValue(lines, kind);
                const QImage image = dialog.grab().toImage();
                ASSERT_FALSE(image.isNull()) << n;
                EXPECT_EQ(image.size(), dialog.size() * image.devicePixelRatio()) << n;
                if (n == 0) {
                    none = image;
                } else if (image.size() == none.size() && (kind == 0 || n >= 5)) {
                    // The lines it has are written (the lending form needs all five of its own).
                    EXPECT_NE(image, none) << title.toStdString() << " kind " << kind << " lines " << n;
                }
            }
        }
    }
}

struct KeyScript {
    const char* name;
    bool pressBeforeShow;  // the press happened before the dialog was there
    bool autoRepeat;
    int expected;          // dialog result, -1 still open
};

TEST(TradeMessage, OnlyAFreshKeyPressConfirms)
{
    const KeyScript scripts[] = {
        {"held since before the dialog", true, false, -1},
        {"auto-repeated", false, true, -1},
        {"fresh press and release", false, false, 1},
    };
    for (const KeyScript& s : scripts) {
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            TradeMessage dialog(t(12));
            dialog.SetPaintValue(orderLines(QStringLiteral("AAPL"), t(68), t(166), QStringLiteral("1"), QStringLiteral("1")), 0);
            int result = -1;
            QTimer::singleShot(0, &dialog, [&] {
                QWidget* target = dialog.okButton();
                if (!s.pressBeforeShow) press(target, key, s.autoRepeat);
                release(target, key, s.autoRepeat);
                if (s.autoRepeat) press(target, key, true);
            });
            QTimer::singleShot(10, &dialog, [&] {
                if (dialog.isVisible()) dialog.reject();
            });
            const int code = dialog.exec();
            result = code == 1 ? 1 : -1;
            EXPECT_EQ(result, s.expected) << s.name << " key " << key;
        }
    }
}

TEST(TradeMessage, OkReportsTheBoxOnlyWhenItIsShown)
{
    TradeMessage dialog(t(12));
    dialog.SetPaintValue(orderLines(QStringLiteral("AAPL"), t(68), t(166), QStringLiteral("1"), QStringLiteral("1")), 0);
    QSignalSpy checks(&dialog, &TradeMessage::SigCheck);
    whenModal([&](QWidget*) {
        dialog.checkBox()->setChecked(true);
        dialog.okButton()->click();
    });
    EXPECT_EQ(dialog.exec(), 1);
    ASSERT_EQ(checks.count(), 1);
    EXPECT_TRUE(checks.at(0).at(0).toBool());

    TradeMessage hidden(t(12));
    hidden.SetPaintValue(orderLines(QStringLiteral("AAPL"), t(68), t(166), QStringLiteral("1"), QStringLiteral("1")), 0);
    hidden.HideCheckBox();
    QSignalSpy none(&hidden, &TradeMessage::SigCheck);
    whenModal([&](QWidget*) { hidden.okButton()->click(); });
    EXPECT_EQ(hidden.exec(), 1);
    EXPECT_EQ(none.count(), 0);
}

class RiskWarnings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("config.ini")); }
    void store(const QString& key, bool value)
    {
        QSettings s(ini(), QSettings::IniFormat);
        s.setValue(QStringLiteral("TradeHkUs/") + key, value);
    }
    bool stored(const QString& key)
    {
        QSettings s(ini(), QSettings::IniFormat);
        return s.contains(QStringLiteral("TradeHkUs/") + key);
    }
    static void answer(bool ok)
    {
        whenModal([ok](QWidget* w) {
            ASSERT_NE(w, nullptr);
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                if (b->objectName() == QLatin1String(ok ? "systemBtn" : "cancelButton") && b->isVisible()) {
                    b->click();
                    return;
                }
            }
            FAIL() << "no button";
        });
    }
};

TEST_F(RiskWarnings, AnAcceptedWarningIsNotShownAgain)
{
    store(QStringLiteral("HK"), true);
    EXPECT_TRUE(TradePrompts::TradeCue(QStringLiteral("HK"), nullptr, ini()));  // no dialog: would block
}

TEST_F(RiskWarnings, AcceptanceIsStoredUnderTheWholeKind)
{
    answer(true);
    EXPECT_TRUE(TradePrompts::TradeCue(QStringLiteral("HKUS"), nullptr, ini()));
    EXPECT_TRUE(stored(QStringLiteral("HKUS")));
    EXPECT_FALSE(stored(QStringLiteral("HK")));
    // "HKUS" is answered by the "US" key when there is no "HK" key.
    store(QStringLiteral("US"), true);
    EXPECT_TRUE(TradePrompts::TradeCue(QStringLiteral("HKUS"), nullptr, ini()));
}

TEST_F(RiskWarnings, DecliningStoresNothingAndAsksAgain)
{
    for (const char* kind : {"AP", "US", "HK"}) {
        answer(false);
        EXPECT_FALSE(TradePrompts::TradeCue(QString::fromLatin1(kind), nullptr, ini())) << kind;
        EXPECT_FALSE(stored(QString::fromLatin1(kind))) << kind;
        EXPECT_FALSE(TradePrompts::warningText(QString::fromLatin1(kind)).isEmpty());
    }
    EXPECT_TRUE(TradePrompts::warningText(QStringLiteral("XX")).isEmpty());
}

// Without the user's settings database every prompt shows, and ticking its box changes
// nothing lasting.
TEST(PromptFlags, WithoutTheUsersDatabaseEveryPromptShows)
{
    using DN = ReadLocalDataBase::DataName;
    auto* flags = ReadLocalDataBase::GetInstance();
    for (DN name : {DN::SuFaWindow, DN::TradingOrderWindow, DN::ModifyOrderWindow, DN::CancelOrderWindow, DN::AllRepealWindow}) {
        EXPECT_TRUE(flags->SearchDataBase(name));
        QList<QString> lines = orderLines(QStringLiteral("AAPL"), t(68), t(166), QStringLiteral("1"), QStringLiteral("1"));
        whenModal([](QWidget* w) {
            auto* dialog = qobject_cast<TradeMessage*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->checkBox()->setChecked(true);
            dialog->okButton()->click();
        });
        EXPECT_EQ(TradePrompts::DataBase(name, t(12), QPoint(10, 10), lines), 1);
        EXPECT_TRUE(flags->SearchDataBase(name));
    }
}

TEST(PromptFlags, ACancelledMessageReturnsZero)
{
    whenModal([](QWidget* w) {
        ASSERT_NE(w, nullptr);
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String("cancelButton")) b->click();
    });
    EXPECT_EQ(TradePrompts::DataBase(ReadLocalDataBase::CancelOrderWindow, t(12), QStringLiteral("Cancel?"), false, nullptr), 0);
}

} // namespace

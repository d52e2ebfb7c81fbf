#include "TextRecorder.h"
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

#include <cmath>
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

// Short and long lists of every layout paint without reading past their end, and write each
// line the layout has a place for: the line given, or "--" where the list is too short.
TEST(TradeMessage, PaintsListsOfAnyLength)
{
    for (const QString& title : {t(12), t(583)}) {
        const bool condition = title == t(583);
        for (int kind : {0, 1}) {
            for (int n = 0; n <= 12; ++n) {
                SCOPED_TRACE(testing::Message() << title.toStdString() << " kind " << kind << " lines " << n);
                QList<QString> lines;
                for (int i = 0; i < n; ++i) lines << QStringLiteral("line %1").arg(i);
                TradeMessage dialog(title);
                dialog.SetPaintValue(lines, kind);
                const QImage image = dialog.grab().toImage();
                ASSERT_FALSE(image.isNull());
                EXPECT_EQ(image.size(), dialog.size() * image.devicePixelRatio());
                const QStringList drawn = apptradingtest::TextRecorder::of(&dialog).texts();
                // The order form shows its title and five values (six in a condition order's);
                // the lending form its title and four values, and nothing of a list too short.
                const int places = kind == 0 ? (condition ? 7 : 6) : 5;
                const bool blank = kind == 1 && n <= 4;
                int dashes = 0;
                for (int i = 0; i < places; ++i) {
                    if (blank) {
                        if (i < n) EXPECT_FALSE(drawn.contains(lines.at(i))) << i;
                    } else if (i < n) {
                        EXPECT_TRUE(drawn.contains(lines.at(i))) << "line " << i << " is missing from "
                                                                 << drawn.join(QStringLiteral(" | ")).toStdString();
                    } else {
                        ++dashes;
                    }
                }
                EXPECT_EQ(drawn.count(QStringLiteral("--")), dashes) << drawn.join(QStringLiteral(" | ")).toStdString();
                // Nothing past what the layout shows.
                for (int i = places; i < n; ++i) EXPECT_FALSE(drawn.contains(lines.at(i))) << i;
            }
        }
    }
}

// Each figure of the order stands on its label's line, right of it and before the next column:
// a figure drawn beside another label, or a wrong amount, fails.
TEST(TradeMessage, EachFigureStandsBesideItsLabel)
{
    const QList<QString> lines = orderLines(QStringLiteral("00700 Tencent"), t(68), t(166), QStringLiteral("1,000"),
                                            QStringLiteral("2.5"));
    TradeMessage dialog(t(12));
    dialog.SetPaintValue(lines, 0);
    const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&dialog);
    const auto title = drawn.find(lines.at(0));
    ASSERT_TRUE(title) << drawn.texts().join(QStringLiteral(" | ")).toStdString();
    const auto left = drawn.find(t(446)), right = drawn.find(t(974));
    ASSERT_TRUE(left && right);
    const struct {
        int label;
        QString value;
    } pairs[] = {
        {446, t(68)},                        // type
        {974, t(166)},                       // side
        {588, QStringLiteral("1,000")},      // quantity
        {482, QStringLiteral("2.5")},        // price
        {1032, QStringLiteral("2,500.00")},  // amount: quantity × price
        {451, QStringLiteral("Today")},      // validity
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(t(p.label).toStdString());
        const auto label = drawn.find(t(p.label));
        const auto value = drawn.find(p.value);
        ASSERT_TRUE(label) << drawn.texts().join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(value) << p.value.toStdString() << " not drawn in " << drawn.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_NEAR(value->at.y(), label->at.y(), 0.5) << "not on its label's line";
        EXPECT_GT(value->at.x(), label->at.x() + label->width) << "runs into its label";
        const bool leftColumn = std::fabs(label->at.x() - left->at.x()) < 0.5;
        if (leftColumn) EXPECT_LT(value->at.x() + value->width, right->at.x()) << "in the other column";
        EXPECT_GT(value->at.y(), title->at.y());
    }
    EXPECT_EQ(dialog.amountText(), QStringLiteral("2,500.00"));
}

// Every line of the order is drawn where it belongs: a picture with one line changed differs
// from the order's own in that line's place only, so a line left out or drawn over another fails.
TEST(TradeMessage, EveryLineOfTheOrderIsDrawnInItsOwnPlace)
{
    const QList<QString> lines = orderLines(QStringLiteral("00700 Tencent"), t(68), t(166), QStringLiteral("1,000"),
                                            QStringLiteral("2.5"));
    const auto picture = [](const QList<QString>& shown) {
        TradeMessage dialog(t(12));
        dialog.SetPaintValue(shown, 0);
        return dialog.grab().toImage();
    };
    const QImage base = picture(lines);
    QList<QRect> changedAreas;
    for (int i = 0; i < lines.size(); ++i) {
        QList<QString> other = lines;
        other[i] = i == 3 ? QStringLiteral("7,777") : (i == 4 ? QStringLiteral("9.9") : QStringLiteral("Wxyz %1").arg(i));
        const QImage changed = picture(other);
        ASSERT_EQ(changed.size(), base.size()) << i;
        QRect area;
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                if (base.pixel(x, y) != changed.pixel(x, y)) area |= QRect(x, y, 1, 1);
        EXPECT_FALSE(area.isEmpty()) << "line " << i << " is not drawn";
        changedAreas << area;
    }
    // The title, the side and the validity each have a place of their own (the kind also
    // decides the notes and the amount row, the quantity and the price the amount).
    for (int a : {0, 2, 5})
        for (int b : {0, 2, 5})
            if (a < b) EXPECT_FALSE(changedAreas[a].intersects(changedAreas[b])) << a << " over " << b;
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

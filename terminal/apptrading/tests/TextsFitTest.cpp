// Every text of the order ticket, its notices, the trade login and the chart's period strip
// fits the place it is drawn in, in both languages at the default scale: no label is cut, no
// two texts lie over each other.

#include "TicketTestSupport.h"

#include <SarvikAppTrading/SarvikAppTrading.h>

#include "AppAssetPanel.h"
#include "AppStockPanel.h"
#include "AppTablePanel.h"
#include "BindDialog.h"
#include "StockLoanWidget.h"
#include "MaxBuySellView.h"
#include "TradePswDialog.h"
#include "TradingPanel.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikSignalStock/KStockTypeWidget.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Testing/EventsUntil.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

// A named namespace: a unity batch joins this file with the other tests.
namespace textsfit {

using namespace tickettest;

struct Language {
    const char* file;
    LTranslater::Language lg;
};
const Language kLanguages[] = {{"/Sim_chinese.ini", LTranslater::Chinese}, {"/English.ini", LTranslater::English}};

// The suite runs in English; each case switches and switches back.
struct UseLanguage {
    explicit UseLanguage(const Language& l)
    {
        EXPECT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR) + QLatin1String(l.file)));
        LTranslater::lg = l.lg;
    }
    ~UseLanguage()
    {
        LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
        LTranslater::lg = LTranslater::English;
    }
};

QString describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 '%2'").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                  : w->objectName(),
                                         text);
}

// The one-line text a widget draws and the room it gives it; empty when it draws none of its
// own (pictures, wrapped or rich labels, hidden widgets).
bool textAndRoom(const QWidget& root, QWidget* w, QString& text, int& room)
{
    if (!w->isVisibleTo(&root)) return false;
    w->ensurePolished();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        text = l->text();
        if (text.isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return false;
        const int indent = l->indent() > 0 ? l->indent() : 0;
        room = l->contentsRect().width() - 2 * l->margin() - indent;
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        text = b->text();
        text.remove(QLatin1Char('&'));
        if (text.isEmpty()) return false;
        room = b->contentsRect().width();
        if (qobject_cast<QCheckBox*>(b))
            room -= b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                    b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        return true;
    }
    return false;
}

// The texts of `root`'s labels and buttons that are wider than their widgets, and the pairs of
// them that overlap their neighbours.
QStringList cutTexts(QWidget& root)
{
    QStringList found;
    QList<QPair<QWidget*, QString>> drawn;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        QString text;
        int room = 0;
        if (!textAndRoom(root, w, text, room)) continue;
        drawn.append({w, text});
        const int needed = QFontMetrics(w->font()).horizontalAdvance(text);
        if (needed > room) found << QStringLiteral("%1 needs %2 px, has %3").arg(describe(w, text)).arg(needed).arg(room);
    }
    for (int i = 0; i < drawn.size(); ++i)
        for (int j = i + 1; j < drawn.size(); ++j) {
            QWidget* a = drawn[i].first;
            QWidget* b = drawn[j].first;
            if (a->parentWidget() != b->parentWidget() || !a->geometry().intersects(b->geometry())) continue;
            found << QStringLiteral("%1 at %2,%3 (%4 wide) overlaps %5 at %6,%7")
                         .arg(describe(a, drawn[i].second))
                         .arg(a->x())
                         .arg(a->y())
                         .arg(a->width())
                         .arg(describe(b, drawn[j].second))
                         .arg(b->x())
                         .arg(b->y());
        }
    return found;
}

// In the terminal's skin, which sizes the buttons and sets the fonts.
class TextsFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    void TearDown() override
    {
        for (int i = 1; i < TradeWidget::kRegistrySize; ++i) delete TradeWidget::s_tradeWidgets[i];
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    }
};

// The docked ticket of a borrowable stock with its quantities shown, for a cash and a margin
// account: captions, the maximum quantities, the lending row and the buttons.
TEST_F(TextsFit, TheTicketsTextsFitTheirPlaces)
{
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        for (bool margin : {false, true}) {
            for (StockSearch stock : {ticketStock(QStringLiteral("00700"), 7), ticketStock(QStringLiteral("AAPL"), 9, 1)}) {
                const std::string where = std::string(language.file) + (margin ? " margin " : " cash ") +
                                          stock.code.toStdString();
                ReceiveLoginData login = SystemSingleton::getInstance()->getUserInfo();
                login.funds_info.type = margin ? QStringLiteral("1") : QStringLiteral("0");
                SystemSingleton::getInstance()->setUserInfo(login);
                TradingPanel panel;
                panel.ownsOrderSystem = false;
                Recorder recorder;
                recorder.attach(panel);
                panel.stockInfoSource = [](const QString&, const QString&) {
                    ServiceStockInfo info;
                    info.isMargin = true;
                    return info;
                };
                panel.show();
                panel.setStock(stock, true);
                panel.setTradeLogin(true, false);
                ASSERT_TRUE(QV::Testing::eventsUntil([&] { return panel.stockInfo().isMargin; }, 5000)) << where;
                panel.maxView()->setMaxBuy(34000);
                panel.maxView()->setMaxSell(34000);
                panel.maxView()->setMarginBuy(34000);
                panel.maxView()->setLoanSell(34000);
                panel.maxView()->showBothRows();
                QCoreApplication::processEvents();
                EXPECT_EQ(cutTexts(panel).join(QLatin1Char('\n')).toStdString(), "") << where;
            }
        }
    }
    ReceiveLoginData login = SystemSingleton::getInstance()->getUserInfo();
    login.funds_info.type.clear();
    SystemSingleton::getInstance()->setUserInfo(login);
}

// The ticket's refusals are told in the notice box: each of its lines lies within the box.
TEST_F(TextsFit, TheTicketsNoticesLieWithinTheirBox)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        for (const QString& text : {tx(9650).arg(100), tx(9651), tx(9654).arg(100), tx(1027), tx(1028)}) {
            MessageDialog box(tx(394), true, true);
            box.SetSizeFont(text, 12);
            if (box.isCentred()) {
                QFont font = box.font();
                font.setPixelSize(18);
                EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), box.width()) << language.file << " " << text.toStdString();
                continue;
            }
            for (const auto& run : box.textRuns())
                EXPECT_LE(run.first.right(), box.width()) << language.file << " " << run.second.toStdString();
        }
    }
}

// The period strip above the trading page's chart: each period's name within its button.
TEST_F(TextsFit, ThePeriodNamesFitTheirButtons)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        KStockTypeWidget strip;
        const int buttons = 9, spacing = 5;
        const int button = strip.width() / buttons - spacing;
        QFont font;
        font.setPixelSize(12);
        for (int text : {249, 251, 252, 254, 256, 694, 695, 696, 697})
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(tx(text)), button) << language.file << " " << text;
    }
}

// The trade login and its device binding.
TEST_F(TextsFit, TheTradeLoginsTextsFitTheirPlaces)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        TradePswDialog login(nullptr);
        login.setAttribute(Qt::WA_DeleteOnClose, false);
        login.inform = [](const QString&, const QString&) {};
        login.resetInput();
        login.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(login).join(QLatin1Char('\n')).toStdString(), "") << language.file;

        BindDialog bind;
        bind.m_account = QStringLiteral("80012345");
        bind.m_userName = QStringLiteral("13800138000");
        bind.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(bind).join(QLatin1Char('\n')).toStdString(), "") << language.file;
    }
}

// The page itself: the assets, quote and table panels as the page lays them out, and its
// lending form.
TEST_F(TextsFit, ThePagesTextsFitTheirPlaces)
{
    const SarvikAppTrading::Services saved = SarvikAppTrading::services();
    auto& s = SarvikAppTrading::services();
    s.screenRect = [](const QWidget*) { return QRect(0, 0, 1920, 1040); };
    s.passwordCheck = [] { return 1; };
    s.bindCheck = [](QVector<QString>& answer) { answer = {QStringLiteral("0"), QStringLiteral("0"), QString()}; };
    s.loadQuantities = [] {};
    s.inform = [](const QString&, const QString&) {};
    s.askRestart = [](const QString&, const QString&) { return false; };
    s.exit = [](int) {};
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        {
            SarvikAppTrading page(nullptr, true);
            page.tradingPanel()->ownsOrderSystem = false;
            page.resize(1400, 900);
            page.show();
            EXPECT_TRUE(page.waitForChecks(5000));
            QCoreApplication::processEvents();
            for (QWidget* panel : {static_cast<QWidget*>(page.assetPanel()), static_cast<QWidget*>(page.stockPanel()),
                                   static_cast<QWidget*>(page.tablePanel())})
                EXPECT_EQ(cutTexts(*panel).join(QLatin1Char('\n')).toStdString(), "")
                    << language.file << " " << panel->metaObject()->className();
        }
        StockLoanWidget loan(nullptr);
        loan.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(loan).join(QLatin1Char('\n')).toStdString(), "") << language.file;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QDialog")) w->close();
    SarvikAppTrading::services() = saved;
}

} // namespace textsfit

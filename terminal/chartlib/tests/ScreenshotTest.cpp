// One picture per widget family in each skin, left in the build folder for a person to look
// at (SarvikChartLib_<family>_<skin>.png). Each also checks that the skin reached the widgets.
#include <SarvikChartLib/BaseDialog.h>
#include <SarvikChartLib/BaseQWidget.h>
#include <SarvikChartLib/BaseRadioHead.h>
#include <SarvikChartLib/BaseWindow.h>
#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/ICompleterSearch.h>
#include <SarvikChartLib/MyLineEdit.h>
#include <SarvikChartLib/MyListView.h>
#include <SarvikChartLib/ChangePriceWidget.h>
#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/CustomToggle.h>
#include <SarvikChartLib/CutormCombox.h>
#include <SarvikChartLib/ExplorerWidget.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/LabelComboBox.h>
#include <SarvikChartLib/LineBtnWidget.h>
#include <SarvikChartLib/LoadingControle.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/MyProgressBar.h>
#include <SarvikChartLib/NewMessageBox.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/PasswordLineEdit.h>
#include <SarvikChartLib/PopupMessage.h>
#include <SharedGlobals/LTranslater.h>

#include <KLineViewKit/EntrustPanal.h>
#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>
#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerThumb.h>

#include "ChartLibTestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <random>

using namespace ChartLibTest;

namespace {

struct Skin {
    const char* name;
    bool dark;
    QColor backdrop;
};

class ScreenshotTest : public ::testing::TestWithParam<Skin> {
protected:
    void SetUp() override
    {
        if (GetParam().dark)
            Initialize::INITIALIZE(0);
        else
            Initialize::loadLightSkin();
    }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Shows the widgets, lets layouts and the skin settle, and lays their pictures side by side.
    QImage compose(const QList<QWidget*>& widgets, int columns = 8)
    {
        QList<QPixmap> shots;
        for (QWidget* w : widgets) {
            w->show();
            QApplication::processEvents();
            shots << w->grab();
        }
        const int gap = 16;
        int width = gap, height = gap, rowWidth = gap, rowHeight = 0;
        for (int i = 0; i < shots.size(); ++i) {
            if (i % columns == 0 && i > 0) {
                width = std::max(width, rowWidth);
                height += rowHeight + gap;
                rowWidth = gap;
                rowHeight = 0;
            }
            rowWidth += shots[i].width() + gap;
            rowHeight = std::max(rowHeight, shots[i].height());
        }
        width = std::max(width, rowWidth);
        height += rowHeight + gap;
        QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
        img.fill(GetParam().backdrop);
        QPainter p(&img);
        int x = gap, y = gap;
        rowHeight = 0;
        for (int i = 0; i < shots.size(); ++i) {
            if (i % columns == 0 && i > 0) {
                x = gap;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            p.drawPixmap(x, y, shots[i]);
            x += shots[i].width() + gap;
            rowHeight = std::max(rowHeight, shots[i].height());
        }
        return img;
    }

    void save(const QImage& img, const char* family)
    {
        ASSERT_FALSE(img.isNull());
        img.save(QDir::current().filePath(QStringLiteral("SarvikChartLib_%1_%2.png").arg(family, GetParam().name)));
    }
};

QDateTime day(int i) { return QDateTime(QDate(2026, 1, 5).addDays(i), QTime(0, 0)); }
QDateTime minute(int i) { return QDateTime(QDate(2026, 3, 2), QTime(9, 30)).addSecs(60 * i); }

// A month-by-month random walk of daily candles with three moving averages.
struct CandleSeries {
    QMap<QDateTime, KLineData> bars;
    QList<MapTargetData> averages;
    std::map<QDateTime, int> times;

    explicit CandleSeries(int n)
    {
        std::mt19937 rng(7);
        std::normal_distribution<double> step(0.0, 1.6);
        std::uniform_real_distribution<double> wick(0.1, 1.4);
        double close = 368.0;
        QVector<double> closes;
        for (int i = 0; i < n; ++i) {
            KLineData b;
            b.time = day(i);
            b.open = close + step(rng) * 0.5;
            close = std::max(300.0, close + step(rng) + 0.12);
            b.close = close;
            b.high = std::max(b.open, b.close) + wick(rng);
            b.low = std::min(b.open, b.close) - wick(rng);
            b.decimals = 2;
            b.tooltip.title = b.time.toString("yyyy/MM/dd");
            bars[b.time] = b;
            times[b.time] = 0;
            closes << close;
        }
        const QColor colors[] = {QColor(255, 255, 255), QColor(255, 192, 17), QColor(214, 84, 255)};
        const int spans[] = {5, 10, 20};
        for (int s = 0; s < 3; ++s) {
            TargetSeries values;
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                sum += closes[i];
                if (i >= spans[s]) sum -= closes[i - spans[s]];
                if (i >= spans[s] - 1) values[day(i)].value = sum / spans[s];
            }
            MapTargetData m;
            m.setListData(values);
            m.setColor(colors[s]);
            m.setDispplayName("MA");
            m.setTargetDataName(QStringLiteral("MA%1").arg(spans[s]));
            averages << m;
        }
    }
};

TimerPannal::SeriesMap timeShare(double preClose)
{
    TimerDataKey main;
    main.name = "price";
    main.color = QColor(255, 255, 255);
    main.isMain = true;
    main.decimals = 2;
    TimerDataKey avg;
    avg.name = "avg";
    avg.color = QColor(255, 192, 17);
    QMap<QDateTime, TimerData> m, a;
    double sum = 0;
    for (int i = 0; i < 241; ++i) {
        const double price = preClose * (1 + 0.012 * std::sin(i / 27.0) + 0.006 * std::sin(i / 5.3) + i * 0.00008);
        sum += price;
        TimerData d;
        d.time = minute(i);
        d.price = price;
        d.rate = (price - preClose) / preClose;
        m[d.time] = d;
        d.price = sum / (i + 1);
        a[d.time] = d;
        main.max = i == 0 ? price : std::max(main.max, price);
        main.min = i == 0 ? price : std::min(main.min, price);
        avg.max = i == 0 ? d.price : std::max(avg.max, d.price);
        avg.min = i == 0 ? d.price : std::min(avg.min, d.price);
    }
    TimerPannal::SeriesMap s;
    s.insert(main, m);
    s.insert(avg, a);
    return s;
}

EntrustDataArg orderBook()
{
    QList<EntrustData> sells, buys;
    for (int i = 0; i < 10; ++i) {
        sells << EntrustData{1, QString::number(381.2 + i * 0.2, 'f', 1), QString::number(1200 + 700 * (i % 4)), QString::number(3 + i)};
        buys << EntrustData{2, QString::number(381.0 - i * 0.2, 'f', 1), QString::number(900 + 800 * (i % 3)), QString::number(2 + i)};
    }
    EntrustDataArg a;
    a.setSell(sells);
    a.setBuy(buys);
    return a;
}

CustomTable* ordersTable(QWidget* parent)
{
    auto* table = new CustomTable(parent);
    table->setHeader({"委托时间", "代码", "名称", "方向", "委托价", "委托量", "成交量", "状态"});
    struct Row {
        const char *time, *code, *name;
        bool buy;
        const char *price, *qty, *filled, *state;
    };
    const Row rows[] = {
        {"09:31:02", "00700", "腾讯控股", true, "380.20", "200", "200", "已成"},
        {"09:45:17", "09988", "阿里巴巴-W", false, "86.35", "500", "0", "已报"},
        {"10:02:44", "03690", "美团-W", true, "128.90", "300", "100", "部成"},
        {"10:15:09", "00005", "汇丰控股", false, "63.15", "800", "800", "已成"},
        {"10:38:51", "01810", "小米集团-W", true, "17.42", "2000", "0", "已撤"},
        {"11:05:30", "00941", "中国移动", true, "71.60", "500", "500", "已成"},
        {"13:12:06", "02318", "中国平安", false, "44.85", "1000", "0", "已报"},
    };
    table->setRowCount(int(std::size(rows)));
    for (int r = 0; r < int(std::size(rows)); ++r) {
        const Row& row = rows[r];
        const QStringList cells = {row.time, row.code, row.name, row.buy ? "买入" : "卖出", row.price, row.qty, row.filled, row.state};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c >= 4 && c <= 6 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (c == 3) item->setForeground(row.buy ? QColor(255, 61, 61) : QColor(15, 195, 81));
            table->setItem(r, c, item);
        }
    }
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    table->selectRow(2);
    return table;
}

QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The price and quantity entries of the order ticket: the step buttons are the library's,
// the stepping is the trading page's.
class TicketEntry : public LineBtnWidget {
public:
    using LineBtnWidget::LineBtnWidget;
};

class FillNotice : public PopupMessage {
public:
    explicit FillNotice(bool dark)
    {
        resetSize(12);
        m_titleLabel->setText("成交回报");
        m_iconLabel->setPixmap(QPixmap(":/Images/tip.png"));
        QFont f;
        f.setPixelSize(13);
        const QFontMetrics fm(f);
        int y = 32 + m_vspace;
        // The callers choose the body's pens; in the light skin they choose dark ones.
        const QPen muted(QColor(dark ? "#8a96a3" : "#5f6b7a")), value(QColor(dark ? "#dbe2e8" : "#22313f")),
            red(QColor(255, 61, 61));
        const char* keys[] = {"证券", "方向", "成交价", "成交量", "时间"};
        const char* vals[] = {"00700 腾讯控股", "买入", "380.20", "200 股", "09:31:02"};
        for (int i = 0; i < 5; ++i) {
            pushData(muted, f, keys[i], m_hspace + 4, y, fm, this);
            pushData(i == 1 ? red : value, f, vals[i], 110, y, fm, this);
            y += fm.height() + 6;
        }
        PaintItem line;
        line.isLine = true;
        line.pen = QPen(QColor("#475976"));
        line.points = {QPoint(m_hspace, y + 2), QPoint(260 - m_hspace, y + 2)};
        m_items.append(line);
        resize(260, y + 12);
    }
};

} // namespace

TEST_P(ScreenshotTest, TerminalWindowWithChartPanels)
{
    BaseWindow window;
    window.setTitle("00700.HK  腾讯控股   日K / 分时 / 买卖盘");
    auto* content = new QWidget;
    content->setObjectName("baseWidget");
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);

    // Quote line above the charts.
    auto* quote = new QHBoxLayout;
    quote->setSpacing(14);
    quote->addWidget(label("00700 腾讯控股", "klineCodeLb", content));
    quote->addWidget(label("381.20", "redLabel", content));
    quote->addWidget(label("+8.60  +2.31%", "redLabel", content));
    quote->addWidget(label("成交额 58.6亿", "whiteLabel", content));
    quote->addStretch();
    auto* periods = new BaseRadioHead(13, content);
    periods->SetHeadLabels({{"分时", "五日", "日K", "周K", "月K", "1分", "5分", "15分", "60分"}}, false);
    periods->GetSetting(2);
    quote->addWidget(periods);
    grid->addLayout(quote, 0, 0, 1, 2);

    // Charts: candles with their navigator, then the time share with its axis.
    const int chartW = 780;
    CandleSeries candles(67); // the navigator's default window: every bar shows
    auto* charts = new QWidget(content);
    auto* chartsBox = new QVBoxLayout(charts);
    chartsBox->setContentsMargins(0, 0, 0, 0);
    chartsBox->setSpacing(0);
    auto* kline = new KLinePanal(charts);
    kline->setFixedSize(chartW, 300);
    auto* nav = new TimeThumb(charts);
    nav->setFixedSize(chartW, 14);
    ThreadDrawCompalteArge window7;
    QObject::connect(nav, &TimeThumb::sendComplateArg, [&](const ThreadDrawCompalteArge& a) { window7 = a; });
    auto* timer = new TimerPannal(charts);
    timer->setFixedSize(chartW, 190);
    auto* axis = new TimerThumb(charts, false);
    axis->setFixedSize(chartW, 14);
    TimerThumbArg axisArg;
    QObject::connect(axis, &TimerThumb::sendTimerArg, [&](const TimerThumbArg& a) { axisArg = a; });
    chartsBox->addWidget(kline);
    chartsBox->addWidget(nav);
    chartsBox->addSpacing(6);
    chartsBox->addWidget(timer);
    chartsBox->addWidget(axis);
    grid->addWidget(charts, 1, 0);

    // Order book and ticket on the right.
    auto* side = new QWidget(content);
    side->setObjectName("secondTierWidget");
    side->setFixedWidth(300);
    auto* sideBox = new QVBoxLayout(side);
    sideBox->setContentsMargins(8, 8, 8, 8);
    sideBox->setSpacing(6);
    auto* book = new EntrustPanal(side);
    book->setFixedHeight(250);
    sideBox->addWidget(book);
    auto* sides = new QHBoxLayout;
    auto* buySide = new PRadioButton(Qt::red, "买入", side, 14, true);
    auto* sellSide = new PRadioButton(Qt::green, "卖出", side, 14, true);
    auto* marginSide = new PRadioButton(Qt::green, "融资", side, 14, true);
    buySide->SetClicked(true);
    sides->addWidget(buySide);
    sides->addWidget(sellSide);
    sides->addWidget(marginSide);
    sides->addStretch();
    sideBox->addLayout(sides);
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    auto* code = new QLineEdit("00700.HK 腾讯控股", side);
    code->setObjectName("tradeTlk");
    code->setFixedHeight(28);
    auto* price = new ChangePriceWidget(side);
    price->setFixedHeight(28);
    price->setLText("381.20");
    auto* qty = new TicketEntry(side);
    qty->setFixedHeight(28);
    qty->setLText("200");
    auto* type = new CutormCombox(side);
    type->setObjectName("tradeCom");
    type->addItems({"增强限价单", "竞价限价单", "市价单"});
    type->setFixedHeight(26);
    form->addWidget(label("代码", "dealLb", side), 0, 0);
    form->addWidget(code, 0, 1);
    form->addWidget(label("价格", "dealLb", side), 1, 0);
    form->addWidget(price, 1, 1);
    form->addWidget(label("数量", "dealLb", side), 2, 0);
    form->addWidget(qty, 2, 1);
    form->addWidget(label("类型", "dealLb", side), 3, 0);
    form->addWidget(type, 3, 1);
    sideBox->addLayout(form);
    auto* power = label("可买 1,200 股   可用 458,200.00 HKD", "entrustLabel", side);
    power->setProperty("colorProperty", "normal");
    sideBox->addWidget(power);
    auto* buy = new QPushButton("买入 00700", side);
    buy->setObjectName("buyButton");
    buy->setFixedHeight(34);
    sideBox->addWidget(buy);
    sideBox->addStretch();
    grid->addWidget(side, 1, 1, 2, 1);

    auto* tabs = new QTabWidget(content);
    auto* orders = ordersTable(tabs);
    tabs->addTab(orders, "当日委托");
    tabs->addTab(new QWidget, "当日成交");
    tabs->addTab(new QWidget, "持仓");
    tabs->setFixedHeight(220);
    grid->addWidget(tabs, 2, 0);

    window.setContentWidget(content);
    window.resize(1120, 920);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    // Feed the charts once their sizes are final, as the pages do.
    nav->grab();
    nav->setStockTimeMap(candles.times);
    nav->grab();
    kline->getThreadDrawCompalteArge(window7);
    kline->setKLineData(candles.bars);
    kline->setTargetData(candles.averages);
    axis->grab();
    std::vector<QDateTime> minutes;
    for (int i = 0; i < 241; ++i) minutes.push_back(minute(i));
    axis->setAllTime(minutes);
    timer->setCenterPrice(372.6);
    timer->setData(axisArg, timeShare(372.6));
    book->setData(orderBook(), true);
    QApplication::processEvents();

    const QImage img = compose({&window});
    save(img, "window");
    // The title strip carries the skin's colour (16 px gap + 5 px shadow margin + a few px).
    const QColor strip = GetParam().dark ? QColor("#2a3039") : QColor("#eef1f5");
    EXPECT_EQ(rgb(img, 16 + 400, 16 + 5 + 3), strip.rgb() & 0xFFFFFF);
}

namespace {

double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Pixels of a rectangle that stand out from its commonest colour (the background the text is
// drawn on) by a contrast of at least 3:1: none when the text has the background's colour.
int inkPixels(const QImage& img, const QRect& area)
{
    const QRect r = area & img.rect();
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[img.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    const double lb = luminance(background);
    int ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        if ((std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05) >= 3.0) ink += it.value();
    }
    return ink;
}

// Every text of a dialog can be read: the title, the painted message (the band between the
// title strip and the first widget under it) and the texts of its labels and buttons.
void expectReadable(QWidget* dialog, const char* skin)
{
    const QImage img = dialog->grab().toImage();
    const QLabel* title = dialog->findChild<QLabel*>(QStringLiteral("titleLb"));
    const QString what = QStringLiteral("%1 in %2").arg(title ? title->text() : QString(), skin);
    const QWidget* titleStrip = dialog->findChild<QWidget*>(QStringLiteral("BorderBlue"));
    ASSERT_NE(titleStrip, nullptr);
    const int strip = titleStrip->height();
    int bandEnd = dialog->height() - 2;
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->y() > strip) bandEnd = std::min(bandEnd, child->y() - 1);
    EXPECT_GE(inkPixels(img, QRect(QPoint(2, strip + 1), QPoint(dialog->width() - 3, bandEnd))), 20)
        << "message of " << what.toStdString();
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const QRect r(label->mapTo(dialog, QPoint(0, 0)), label->size());
        EXPECT_GE(inkPixels(img, r), 20) << label->text().toStdString() << " of " << what.toStdString();
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        const QRect r(button->mapTo(dialog, QPoint(0, 0)), button->size());
        EXPECT_GE(inkPixels(img, r), 20) << button->text().toStdString() << " of " << what.toStdString();
    }
}

} // namespace

TEST_P(ScreenshotTest, MessageDialogs)
{
    auto* wrapped = new MessageDialog("撤单确认", false, false);
    wrapped->SetSizeFont("确认撤销 00700 腾讯控股 买入 200 股 @ 380.20 的委托吗？撤单后未成交部分将返还可用资金。", 13);
    auto* centred = new MessageDialog(LTranslater::getTranstext(494), true, false);
    centred->SetSizeFont("登录已过期，请重新登录", 13);
    auto* risk = new MessageDialog("风险提示", true, false);
    risk->SetSizeFont("该证券为高风险品种，价格波动较大，可能造成较大亏损。", 13);
    risk->setAnPan();
    auto* twoButtons = new MessageDialog("系统提示", true, false);
    twoButtons->SetSizeFont("当前账户尚未开通港股通交易权限。", 13);
    twoButtons->SetBtnText();
    auto* paragraphs = new NewMessageBox("公告", 12);
    paragraphs->SetText({"今日港股通交易时段为 09:30 至 16:00，收市竞价交易时段为 16:00 至 16:10。",
                         "如遇恶劣天气，交易安排以交易所公告为准。"});
    const QList<QWidget*> dialogs = {wrapped, centred, risk, twoButtons, paragraphs};
    const QImage img = compose(dialogs);
    save(img, "dialogs");
    // No text in its own background's colour, in any skin.
    for (QWidget* d : dialogs) expectReadable(d, GetParam().name);
    for (QWidget* d : dialogs) delete d;
}

TEST_P(ScreenshotTest, EntriesAndSmallWidgets)
{
    auto* panel = new QWidget;
    panel->setObjectName("infowidget");
    panel->resize(560, 330);
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(14, 14, 14, 14);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(10);
    auto* price = new ChangePriceWidget(panel);
    price->setFixedSize(170, 28);
    price->setLText("381.20");
    auto* qty = new TicketEntry(panel);
    qty->setFixedSize(170, 28);
    qty->setLText("1000");
    auto* pwd = new PasswordLineEdit(panel);
    pwd->setObjectName("pwdEd");
    pwd->setFixedSize(220, 38);
    pwd->setText("trade-pass");
    auto* server = new LabelComboBox(panel);
    server->setObjectName("serverBox");
    server->addItems({"香港主站", "深圳备用"});
    server->setLabelText("线路");
    server->setFixedSize(220, 32);
    auto* type = new CutormCombox(panel);
    type->setObjectName("tradeCom");
    type->addItems({"增强限价单", "市价单"});
    type->setFixedSize(170, 26);
    auto* radios = new QHBoxLayout;
    auto* day = new PRadioButton(Qt::gray, "当日有效", panel, 13, false);
    auto* gtc = new PRadioButton(Qt::gray, "撤单前有效", panel, 13, false);
    day->SetClicked(true);
    radios->addWidget(day);
    radios->addWidget(gtc);
    radios->addStretch();
    auto* head = new BaseRadioHead(13, panel);
    head->SetHeadLabels({{"港股", "美股", "沪深", "期权"}}, true);
    auto* toggle = new CustomToggle(panel);
    toggle->setText("00700", "腾讯控股");
    auto* progress = new MyProgressBar(panel);
    progress->setFixedSize(220, 30);
    progress->setMaximum(qint64(3) * 1024 * 1024 * 1024);
    progress->setValue(qint64(2) * 1024 * 1024 * 1024);
    auto* strip = new ExplorerWidget(panel, 26);
    strip->setHeader({"成交量", "MACD", "KDJ"});
    auto* check = new QCheckBox("记住账号", panel);
    check->setObjectName("blueCb");
    check->setChecked(true);
    g->addWidget(label("价格", "dealLb", panel), 0, 0);
    g->addWidget(price, 0, 1);
    g->addWidget(label("数量", "dealLb", panel), 1, 0);
    g->addWidget(qty, 1, 1);
    g->addWidget(label("类型", "dealLb", panel), 2, 0);
    g->addWidget(type, 2, 1);
    g->addLayout(radios, 3, 0, 1, 2);
    g->addWidget(head, 4, 0, 1, 2);
    g->addWidget(toggle, 5, 0, 1, 2);
    g->addWidget(pwd, 0, 2);
    g->addWidget(server, 1, 2);
    g->addWidget(check, 2, 2);
    g->addWidget(progress, 3, 2);
    g->addWidget(strip, 0, 3, 6, 1);
    g->setRowStretch(6, 1);
    const QImage img = compose({panel});
    save(img, "entries");
    delete panel;
}

TEST_P(ScreenshotTest, TablesAndLists)
{
    auto* table = ordersTable(nullptr);
    table->resize(700, 240);
    QStringListModel model({"00700  腾讯控股", "09988  阿里巴巴-W", "03690  美团-W", "01810  小米集团-W"});
    auto* list = new CustomListView;
    list->setObjectName("menue");
    list->setFixedWidth(180);
    list->setModel(&model);
    list->setMaxRow(6);
    model.setStringList(model.stringList()); // a reset sizes the list
    list->setCurrentIndex(model.index(1));
    const QImage img = compose({table, list});
    save(img, "tables");
    delete table;
    delete list;
}

TEST_P(ScreenshotTest, NoticesAndOverlay)
{
    auto* notice = new FillNotice(GetParam().dark);
    auto* busy = new LoadingControle;
    busy->resize(220, 200);
    busy->setText("正在加载行情...");
    for (int i = 0; i < 120; ++i) busy->tick();
    auto* tool = new BaseQWidget;
    tool->setAttribute(Qt::WA_DeleteOnClose, false);
    tool->resize(260, 160);
    auto* pwd = new PasswordLineEdit(tool);
    pwd->setObjectName("trade");
    pwd->setIconEnable(false);
    tool->findChild<QLabel*>()->setText("交易密码");
    auto* toolBox = qobject_cast<QVBoxLayout*>(tool->layout());
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(16, 10, 16, 16);
    pwd->setFixedHeight(30);
    inner->addWidget(pwd);
    toolBox->addLayout(inner);
    auto* dialog = new BaseDialog;
    dialog->setTitle("设置", Qt::AlignLeft | Qt::AlignVCenter);
    dialog->setTitleIcon(":/Images/setting.png");
    dialog->setFixedSize(300, 160);
    const QList<QWidget*> all = {notice, busy, tool, dialog};
    const QImage img = compose(all);
    save(img, "notices");
    for (QWidget* w : all) delete w;
}

namespace {
class ScreenshotIndex : public ICompleterSearch {
public:
    void matchStockData(const QString& text, QList<CompleterStock>& result, int) override
    {
        struct Row {
            const char *code, *name;
            int exchange;
        };
        const Row rows[] = {{"00700", "腾讯控股", 7}, {"000001", "平安银行", 6}, {"600000", "浦发银行", 5},
                            {"00005", "汇丰控股", 7}, {"000858", "五粮液", 6}, {"AAPL", "Apple Inc.", 9}};
        for (const Row& r : rows) {
            if (!QString::fromUtf8(r.code).startsWith(text) && !(text == "0" && r.exchange == 9)) continue;
            CompleterStock s;
            s.id = 1;
            s.code = r.code;
            s.name = r.name;
            s.exchange = r.exchange;
            result << s;
        }
    }
};
} // namespace

TEST_P(ScreenshotTest, StockCodeCompleter)
{
    ScreenshotIndex index;
    ICompleterSearch::setInstance(&index);
    auto* panel = new QWidget;
    panel->setObjectName("infowidget");
    panel->resize(280, 240);
    auto* line = new CompleterLine(panel);
    line->setGeometry(14, 14, 250, 28);
    line->setFixedSize(250, 28);
    panel->show();
    QApplication::setActiveWindow(panel);
    line->GetLineEdit()->setFocus();
    QTest::keyClick(line->GetLineEdit(), '0');
    line->listView()->setCurrentIndex(line->listView()->model()->index(1, 0));
    EXPECT_TRUE(line->listView()->isVisible());
    const QImage img = compose({panel});
    save(img, "completer");
    delete panel;
    ICompleterSearch::setInstance(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Skins, ScreenshotTest,
                         ::testing::Values(Skin{"dark", true, QColor("#0b0d10")}, Skin{"light", false, QColor("#c9d1db")}),
                         [](const ::testing::TestParamInfo<Skin>& info) { return std::string(info.param.name); });

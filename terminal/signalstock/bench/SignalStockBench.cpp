// The speed of the deal panels and the option chain on the GUI thread, each against painting
// the same texts straight into an image in the same run:
//   deal table of 50 rows, one reload and repaint per update of distinct deals;
//   detail window, one page of 5 columns x 40 rows;
//   option chain of 300 strikes, building it, and live quote lists for 30 shown rows
//   (the rows repainted per list are counted).

#include "EmOptionWidget.h"
#include "DealDetailTableWidget.h"
#include "PaintWidget.h"
#include "UsOptionWidget.h"

#include "SignalStockFakes.h"

#include <SarvikSignalStock/DealTableWidget.h>

#include <SarvikBLL/DealDetailChannel.h>

#include <SarvikBLL/StockSearch.h>
#include <SarvikCommon/OptionMarket.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStock_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = [] {
        auto* created = new QApplication(argc, argv);
        // The offscreen platform's note on every size limit of a shown window.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m != QLatin1String("This plugin does not support propagateSizeHints()"))
                std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
        });
        return created;
    }();
    return *a;
}

constexpr int kSets = 16;  // distinct inputs, so no branch or cache learns one

// 16 sets of rows with distinct prices and volumes.
std::vector<QVector<ShowData>> dealSets(int rows)
{
    std::vector<QVector<ShowData>> sets;
    for (int s = 0; s < kSets; ++s) {
        QVector<ShowData> v;
        for (int i = 0; i < rows; ++i) {
            ShowData d;
            d.valid = true;
            d.timeText = QStringLiteral("10:%1:%2").arg(s, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'));
            d.priceText = QString::number(300 + s * 0.37 + i * 0.01, 'f', 3);
            d.volumeText = QString::number(100 * (1 + (s * 7 + i * 13) % 97));
            d.directionText = (s + i) % 3 == 0 ? QStringLiteral("B") : QStringLiteral("S");
            d.color = 1 + (s + i) % 2;
            d.align = 4;
            d.direction = 1 + (s + i) % 3;
            v.append(d);
        }
        sets.push_back(v);
    }
    return sets;
}

// The baseline: the same texts drawn into an image with one font and no widget.
void paintBaseline(QImage& image, const QVector<ShowData>& rows, int columns, int rowHeight)
{
    QPainter p(&image);
    QFont f;
    f.setPixelSize(12);
    p.setFont(f);
    image.fill(Qt::black);
    const int perColumn = (rows.size() + columns - 1) / columns;
    const int w = image.width() / columns;
    for (int i = 0; i < rows.size(); ++i) {
        const int x = (i / perColumn) * w, y = (i % perColumn) * rowHeight;
        const int u = w / 10;
        p.setPen(QColor(145, 154, 163));
        p.drawText(QRect(x, y, 3 * u, rowHeight), Qt::AlignRight, rows[i].timeText);
        p.setPen(Qt::red);
        p.drawText(QRect(x + 3 * u, y, 3 * u, rowHeight), Qt::AlignRight, rows[i].priceText);
        p.setPen(Qt::yellow);
        p.drawText(QRect(x + 6 * u, y, 3 * u, rowHeight), Qt::AlignRight, rows[i].volumeText);
        p.drawText(QRect(x + 9 * u, y, u, rowHeight), Qt::AlignCenter, rows[i].directionText);
    }
}

void BM_DealTableReloadAndRepaint(benchmark::State& state)
{
    app();
    DealTableWidget table(2);
    table.setTotalItem(true, 50);
    table.setFixedWidth(410);
    const auto sets = dealSets(50);
    QImage image(table.size(), QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        QMetaObject::invokeMethod(&table, "slotDealReceived", Qt::DirectConnection,
                                  Q_ARG(QVector<ShowData>, sets[k++ % kSets]));
        image.fill(Qt::black);
        table.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DealTableReloadAndRepaint)->Unit(benchmark::kMicrosecond);

// Texts that never repeat (each update's times, prices and volumes new): the panels' store of
// laid-out texts gains nothing, the worst case of a live day.
QVector<ShowData> freshDeals(int rows, int round)
{
    QVector<ShowData> v;
    for (int i = 0; i < rows; ++i) {
        ShowData d;
        d.valid = true;
        const int n = round * rows + i;
        d.timeText = QStringLiteral("%1:%2:%3").arg(n / 3600 % 24, 2, 10, QChar('0')).arg(n / 60 % 60, 2, 10, QChar('0'))
                         .arg(n % 60, 2, 10, QChar('0'));
        d.priceText = QString::number(100 + n * 0.001, 'f', 3);
        d.volumeText = QString::number(100 + n);
        d.directionText = n % 3 == 0 ? QStringLiteral("B") : QStringLiteral("S");
        d.color = 1 + n % 2;
        d.align = 4;
        d.direction = 1 + n % 3;
        v.append(d);
    }
    return v;
}

void BM_DealTableFreshTexts(benchmark::State& state)
{
    app();
    DealTableWidget table(2);
    table.setTotalItem(true, 50);
    table.setFixedWidth(410);
    QImage image(table.size(), QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QVector<ShowData> rows = freshDeals(50, k++);
        state.ResumeTiming();
        QMetaObject::invokeMethod(&table, "slotDealReceived", Qt::DirectConnection, Q_ARG(QVector<ShowData>, rows));
        image.fill(Qt::black);
        table.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DealTableFreshTexts)->Unit(benchmark::kMicrosecond);

void BM_DealTableBaseline(benchmark::State& state)
{
    app();
    const auto sets = dealSets(50);
    QImage image(410, 25 * 18, QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        paintBaseline(image, sets[k++ % kSets], 2, 18);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DealTableBaseline)->Unit(benchmark::kMicrosecond);

void BM_DetailWindowPageRepaint(benchmark::State& state)
{
    app();
    // A day of 20,000 deals behind the window, so that it paints full pages.
    PagedDealCentre centre;
    centre.setDeals(QStringLiteral("00001"), 7, 20000);
    DealDetailChannel channel(DEAL_TRANSACTION, nullptr, &centre);
    channel.subDealStock(QStringLiteral("00001"), 7, DEAL_TRANSACTION);
    DealDetailTableWidget table;
    table.resize(1400, 21 * 41);
    table.setChannel(&channel);
    const auto sets = dealSets(200);
    QImage image(table.size(), QImage::Format_ARGB32_Premultiplied);
    table.render(&image);  // the first paint's page load
    int k = 0;
    for (auto _ : state) {
        table.onFullScreenData(sets[k++ % kSets]);
        table.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DetailWindowPageRepaint)->Unit(benchmark::kMicrosecond);

void BM_DetailWindowFreshTexts(benchmark::State& state)
{
    app();
    PagedDealCentre centre;
    centre.setDeals(QStringLiteral("00001"), 7, 20000);
    DealDetailChannel channel(DEAL_TRANSACTION, nullptr, &centre);
    channel.subDealStock(QStringLiteral("00001"), 7, DEAL_TRANSACTION);
    DealDetailTableWidget table;
    table.resize(1400, 21 * 41);
    table.setChannel(&channel);
    QImage image(table.size(), QImage::Format_ARGB32_Premultiplied);
    table.render(&image);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QVector<ShowData> rows = freshDeals(200, k++);
        state.ResumeTiming();
        table.onFullScreenData(rows);
        table.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DetailWindowFreshTexts)->Unit(benchmark::kMicrosecond);

void BM_DetailWindowBaseline(benchmark::State& state)
{
    app();
    const auto sets = dealSets(200);
    QImage image(1400, 21 * 41, QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        paintBaseline(image, sets[k++ % kSets], 5, 21);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DetailWindowBaseline)->Unit(benchmark::kMicrosecond);

QString code(int set, bool call, int strike)
{
    return QStringLiteral("AAPL2%1%2%3").arg(set, 5, 10, QChar('0')).arg(call ? "C" : "P").arg(strike * 1000, 8, 10, QChar('0'));
}

QList<OptionMarket> side(int set, bool call, int strikes)
{
    QList<OptionMarket> out;
    for (int i = 0; i < strikes; ++i) {
        OptionMarket o;
        o.us_opt_symbol_info.code = code(set, call, 100 + i);
        o.us_opt_symbol_info.name = o.us_opt_symbol_info.code;
        o.us_opt_symbol_info.strike = 100 + i;
        o.us_opt_symbol_info.sub_type = call ? QStringLiteral("Call") : QStringLiteral("Put");
        o.last_px = 1 + set * 0.1 + i * 0.01;
        o.rise_and_fall_value = (i % 3 - 1) * 0.05;
        o.rise_and_fall_rate = QStringLiteral("1.00%");
        out.append(o);
    }
    return out;
}

void BM_OptionChainBuild300(benchmark::State& state)
{
    app();
    UsOptionWidget panel;
    panel.resize(1200, 700);
    panel.show();
    std::vector<std::pair<QList<OptionMarket>, QList<OptionMarket>>> chains;
    for (int s = 0; s < 4; ++s) chains.emplace_back(side(s, true, 300), side(s, false, 300));
    StockSearch stock;
    stock.code = QStringLiteral("AAPL");
    stock.exchange = 9;
    panel.setStock(stock);
    panel.setCheck(5);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.clearChain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel.slotSupport(1, 0, QStringLiteral("AAPL"));
        state.ResumeTiming();
        const auto& c = chains[k++ % chains.size()];
        panel.slotOptionAnswer(QStringLiteral("AAPL"), QString(), c.first, c.second);
    }
}
BENCHMARK(BM_OptionChainBuild300)->Unit(benchmark::kMillisecond)->Iterations(20);

// Counts the paint events of option rows.
class RowPaints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<PaintWidget*>(o)) ++count;
        return false;
    }
};

void BM_OptionQuotesFor30ShownRows(benchmark::State& state)
{
    app();
    UsOptionWidget panel;
    const int rowHeight = panel.getRowHeight();
    panel.resize(1200, rowHeight * 31 + 2);
    panel.setIntervals(300, 100000);
    panel.show();
    StockSearch stock;
    stock.code = QStringLiteral("AAPL");
    stock.exchange = 9;
    panel.setStock(stock);
    panel.setCheck(5);
    panel.slotSupport(1, 0, QStringLiteral("AAPL"));
    panel.slotOptionAnswer(QStringLiteral("AAPL"), QString(), side(0, true, 300), side(0, false, 300));
    panel.getPutArea()->verticalScrollBar()->setValue(100 * rowHeight);
    panel.setFirstShowRow(100);
    panel.countShowRows();
    QCoreApplication::processEvents();
    // Lists of 10 quotes (a list every 20 ms is 500 quotes a second) for distinct shown rows.
    std::vector<QList<RTdata>> lists;
    for (int s = 0; s < kSets; ++s) {
        QList<RTdata> l;
        for (int j = 0; j < 10; ++j) {
            RTdata q;
            const int row = 100 + (s * 3 + j * 7) % panel.getShowRowCount();
            q.texts[1] = code(0, j % 2 == 0, 100 + row);
            q.texts[0] = QString::number(2 + s * 0.01 + j * 0.001, 'f', 3);
            q.numbers[1] = 1 + j % 2;
            q.numbers[2] = 1 + s % 2;
            l.append(q);
        }
        lists.push_back(l);
    }
    RowPaints paints;
    app().installEventFilter(&paints);
    const bool withPaint = state.range(0) != 0;
    int k = 0;
    for (auto _ : state) {
        const QList<RTdata>& l = lists[k++ % kSets];
        panel.slotOptionQuote(l);
        if (withPaint) {
            QCoreApplication::processEvents();
        } else {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    app().removeEventFilter(&paints);
    state.counters["rows_repainted_per_list"] = double(paints.count) / double(state.iterations());
    state.counters["quotes_per_list"] = 10;
}
// Arg 0: the list's handling (search, cells, repaint requests); 1: with the repaint itself.
BENCHMARK(BM_OptionQuotesFor30ShownRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

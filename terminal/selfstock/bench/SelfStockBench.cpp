// The watch list's hot paths, 500 rows with 30 on view, each against a baseline measured in the
// same run:
//   BM_Push / BM_PushIdentical: one pushed record handled on the pushing thread (lock, compare,
//     format the changed texts, mark the row), over 500 stocks x 16 prices; and a record the
//     row has already applied (dropped at the time-stamp compare).
//   BM_RepaintRowsOnView vs BM_PaintSameIntoImage: one repaint pass of the 30 changed rows on
//     view, against painting the same texts, boxes and flash fills into a QImage; counter
//     "off_view_paints" counts paint events of rows off view (must stay 0). Each row's price
//     moves among 7 ticks, as a live price does; BM_RepaintRowsOnViewNewTexts gives every row
//     a price it never showed before at each pass (no text laid out before).
//   BM_ResortByChange vs BM_StdSortKeys: re-sorting 500 rows by change rate, against std::sort
//     over the same precomputed keys.
#include "OptionAreaStyle.h"
#include "OptionStocksArea.h"

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 500;
constexpr int kPrices = 16;

struct PaintCounter : QObject {
    long long offView = 0;
    int top = 0, bottom = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(o);
            if (w->y() + w->height() <= top || w->y() >= bottom) ++offView;
        }
        return false;
    }
};

struct Fixture {
    Fixture()
    {
        static int argc = 1;
        static char name[] = "SarvikSelfStock_bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        using Info = Market::QuoteDef::QuoteInstrumentInfo;
        std::vector<Info> records;
        QList<StockSearch> stocks;
        for (int i = 0; i < kRows; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "B%05d", i);
            codes.emplace_back(code);
            Info info;
            info.setInt(Info::ExchangeAt, i % 2 ? 7 : 9);
            info.setText(Info::CodeAt, Info::codeRoom, code);
            info.setText(Info::NameAt, Info::nameRoom, std::string("Bench company ") + code);
            info.setInt(Info::InstrumentTypeAt, 1);
            info.setDouble(Info::PreCloseAt, 10 + i % 40);
            records.push_back(info);
        }
        StockSearchCache::getInstance()->Initialize(records);
        for (int i = 0; i < kRows; ++i) stocks << StockSearchCache::getInstance()->quickGet(QString::fromStdString(codes[i]), i % 2 ? 7 : 9);
        scroll = std::make_unique<QScrollArea>();
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area = new OptionStocksArea(false, nullptr);
        area->setRowHeight(52);
        area->setColumnWidths({{0, 5}, {1, 150}, {2, 100}, {3, 75}});
        scroll->setWidget(area);
        scroll->resize(330, 30 * 52);
        area->resizeArea(330, 30 * 52);
        area->initData(stocks);
        area->scrollTo(0);
        scroll->show();
        QCoreApplication::processEvents();
        // Distinct records: every stock at 16 prices, the times all different.
        std::mt19937 random(7);
        int time = 1;
        for (int p = 0; p < kPrices; ++p) {
            for (int i = 0; i < kRows; ++i) {
                Market::QuoteDef::NewSmallBasic r;
                r.date = 20261218;
                r.time = time++;
                const double close = 10 + i % 40;
                r.preClose = close;
                r.last = close * (0.9 + 0.2 * (random() % 1000) / 1000.0);
                r.key.exchange = i % 2 ? 7 : 9;
                r.key.setCode(codes[i].data(), codes[i].size());
                pushes.push_back(r);
            }
        }
        std::shuffle(pushes.begin(), pushes.end(), random);
        for (OptionStockNodeItem* row : area->findChildren<OptionStockNodeItem*>()) row->installEventFilter(&counter);
        counter.top = 0;
        counter.bottom = 30 * 52;
    }
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QScrollArea> scroll;
    OptionStocksArea* area = nullptr;
    std::vector<std::string> codes;
    std::vector<Market::QuoteDef::NewSmallBasic> pushes;
    PaintCounter counter;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_Push(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    int bump = 0;
    for (auto _ : state) {
        Market::QuoteDef::NewSmallBasic& r = f.pushes[i];
        r.time += 1000000 + bump;  // never the time the row last applied
        f.area->updateSnapshot(r, 3);
        if (++i == f.pushes.size()) {
            i = 0;
            ++bump;
            state.PauseTiming();
            f.area->updateItem();
            state.ResumeTiming();
        }
    }
    f.area->updateItem();
}
BENCHMARK(BM_Push);

void BM_PushIdentical(benchmark::State& state)
{
    Fixture& f = fixture();
    // One record per row, applied once; then each again, dropped at the time compare.
    std::map<std::string, Market::QuoteDef::NewSmallBasic> one;
    for (const auto& r : f.pushes) one.emplace(std::string(r.key.code), r);
    std::vector<Market::QuoteDef::NewSmallBasic> applied;
    for (auto& e : one) {
        e.second.time += 500000000;
        applied.push_back(e.second);
        f.area->updateSnapshot(e.second, 3);
    }
    size_t i = 0;
    for (auto _ : state) {
        f.area->updateSnapshot(applied[i], 3);
        if (++i == applied.size()) i = 0;
    }
    f.area->updateItem();
}
BENCHMARK(BM_PushIdentical);

void repaintRowsOnView(benchmark::State& state, bool newTexts)
{
    Fixture& f = fixture();
    f.area->scrollTo(0);
    static int t = 50000000;
    f.counter.offView = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < 30; ++r) {
            OptionStockNodeItem* row = f.area->itemAt(r);
            Market::QuoteDef::NewSmallBasic rec;
            rec.time = ++t;
            rec.preClose = 20;
            rec.last = newTexts ? 20 + (t % 2 ? 1 : -1) * (t % 1000000) * 1e-6 : 20 + (t % 7) * 0.01 - 0.03;
            rec.key.exchange = row->exchange();
            const QByteArray code = row->code().toUtf8();
            rec.key.setCode(code.constData(), std::size_t(code.size()));
            f.area->updateSnapshot(rec, newTexts ? 6 : 3);
        }
        // Rows off view get pushes too; they must not be painted.
        for (int r = 100; r < 130; ++r) {
            OptionStockNodeItem* row = f.area->itemAt(r);
            Market::QuoteDef::NewSmallBasic rec;
            rec.time = ++t;
            rec.preClose = 20;
            rec.last = 21 + (t % 5) * 0.01;
            rec.key.exchange = row->exchange();
            const QByteArray code = row->code().toUtf8();
            rec.key.setCode(code.constData(), std::size_t(code.size()));
            f.area->updateSnapshot(rec, 3);
        }
        state.ResumeTiming();
        f.area->updateItem();
        f.scroll->viewport()->repaint();
    }
    state.counters["off_view_paints"] = double(f.counter.offView);
}

void BM_RepaintRowsOnView(benchmark::State& state)
{
    repaintRowsOnView(state, false);
}

BENCHMARK(BM_RepaintRowsOnView)->Unit(benchmark::kMicrosecond);

void BM_RepaintRowsOnViewNewTexts(benchmark::State& state)
{
    repaintRowsOnView(state, true);
}
BENCHMARK(BM_RepaintRowsOnViewNewTexts)->Unit(benchmark::kMicrosecond);

void BM_PaintSameIntoImage(benchmark::State& state)
{
    Fixture& f = fixture();
    QImage image(330, 30 * 52, QImage::Format_ARGB32_Premultiplied);
    std::vector<OptionNodeData> rows;
    for (int r = 0; r < 30; ++r) rows.push_back(f.area->itemAt(r)->data());
    QFont name, price, code;
    name.setPixelSize(14);
    price.setPixelSize(12);
    code.setPixelSize(11);
    // Every row on view flashes at each pass of the repaint figure (its price moves each
    // time), so each gets the flash gradient here too.
    QColor flashStart(0x1D, 0x1F, 0x24);
    flashStart.setAlpha(0);
    QColor upFlash(0xB5, 0x2A, 0x2A, 100), downFlash(0x1A, 0x94, 0x47, 100);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0x1D, 0x1F, 0x24));
        p.setRenderHint(QPainter::Antialiasing, true);
        for (int r = 0; r < 30; ++r) {
            const OptionNodeData& d = rows[r];
            p.save();
            p.translate(0, r * 52);
            QLinearGradient gradient(0, 0, 330, 0);
            gradient.setColorAt(0, flashStart);
            gradient.setColorAt(1, d.flash != 0 ? d.flashColor : r % 2 ? upFlash : downFlash);
            p.fillRect(QRect(0, 0, 330, 52), gradient);
            p.fillRect(QRect(0, 51, 330, 1), QColor(40, 45, 56));
            p.setPen(QColor(0xDB, 0xE2, 0xE8));
            p.setFont(name);
            p.drawText(d.nameCell.rect, Qt::AlignLeft | Qt::AlignVCenter, d.nameCell.text);
            p.setFont(price);
            p.setPen(d.priceColor);
            p.drawText(d.priceCell.rect, Qt::AlignRight | Qt::AlignVCenter, d.priceCell.text);
            p.setPen(Qt::NoPen);
            p.setBrush(d.boxColor);
            p.drawRoundedRect(d.changeCell.rect, 2, 2);
            p.setPen(Qt::white);
            p.drawText(d.changeCell.rect, Qt::AlignCenter, d.changeCell.text);
            p.setBrush(Qt::NoBrush);
            p.setFont(code);
            p.setPen(QColor(0x91, 0x9A, 0xA3));
            p.drawText(d.codeCell.rect, Qt::AlignLeft | Qt::AlignVCenter, d.codeCell.text);
            p.restore();
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintSameIntoImage)->Unit(benchmark::kMicrosecond);

void BM_ResortByChange(benchmark::State& state)
{
    Fixture& f = fixture();
    int type = 0;
    for (auto _ : state) {
        f.area->setSortState(3, type);
        type ^= 1;  // alternate, so each pass really reorders
    }
    f.area->setSortState(3, -1);
    f.area->applySort();
}
BENCHMARK(BM_ResortByChange)->Unit(benchmark::kMicrosecond);

void BM_StdSortKeys(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<std::pair<double, int>> keys;
    for (int i = 0; i < kRows; ++i) keys.emplace_back(f.area->itemAt(i)->changeRate(), i);
    int type = 0;
    for (auto _ : state) {
        std::vector<std::pair<double, int>> k = keys;
        if (type) std::sort(k.begin(), k.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
        else std::sort(k.begin(), k.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        type ^= 1;
        benchmark::DoNotOptimize(k.data());
    }
}
BENCHMARK(BM_StdSortKeys)->Unit(benchmark::kMicrosecond);

} // namespace

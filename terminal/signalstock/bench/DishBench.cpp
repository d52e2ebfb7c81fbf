// The order book's levels under a stream of distinct ten-level books, against painting the same
// levels into an image, and the constituent channel and model under index-sized loads.

#include "DishLevel.h"
#include "MentModel.h"
#include "MentStockChannel.h"

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/Utility.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

QApplication& dishBenchApp()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStock_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = [] {
        if (QApplication::instance()) return static_cast<QApplication*>(QApplication::instance());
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

constexpr int kBooks = 16;

std::vector<DishDispData> distinctBooks()
{
    std::vector<DishDispData> books;
    for (int b = 0; b < kBooks; ++b) {
        DishDispData d;
        for (int i = 0; i < 10; ++i) {
            DishPriceLevel bid, ask;
            bid.level = ask.level = i + 1;
            bid.price = 300.0 - i * 0.2 - b * 0.01;
            ask.price = 300.2 + i * 0.2 + b * 0.01;
            bid.priceText = QString::number(bid.price, 'f', 3);
            ask.priceText = QString::number(ask.price, 'f', 3);
            bid.volume64 = 1000 * (i + 1) + b * 37;
            ask.volume64 = 900 * (i + 1) + b * 53;
            bid.volume = int(bid.volume64);
            ask.volume = int(ask.volume64);
            bid.volumeText = QString::number(bid.volume64);
            ask.volumeText = QString::number(ask.volume64);
            d.book.bidLevels.append(bid);
            d.book.askLevels.append(ask);
        }
        d.book.bidShare = 0.3 + b * 0.02;
        d.book.askShare = 1 - d.book.bidShare;
        books.push_back(d);
    }
    return books;
}

struct LevelsOnScreen {
    LevelsOnScreen()
    {
        levels.resize(410, 400);
        levels.show();
        levels.setStock(false, true, 7, 300.0);
        QApplication::processEvents();
    }
    QApplication& app = dishBenchApp();  // before the widget
    DishLevel levels{nullptr};
};

int activeTimers(const QObject& o)
{
    int n = 0;
    for (QTimer* t : o.findChildren<QTimer*>())
        if (t->isActive()) ++n;
    return n;
}

void BM_DishLevelBookAndRepaint(benchmark::State& state)
{
    LevelsOnScreen screen;
    const auto books = distinctBooks();
    std::size_t i = 0;
    int mostTimers = 0;
    for (auto _ : state) {
        screen.levels.slotBs10Changed(300.0, books[i++ % books.size()]);
        screen.levels.repaint();
        mostTimers = std::max(mostTimers, activeTimers(screen.levels));
    }
    state.counters["live_timers"] = mostTimers;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DishLevelBookAndRepaint)->Unit(benchmark::kMicrosecond);

// The baseline: the same levels painted into an image of the same size.
void BM_DishLevelPaintIntoImage(benchmark::State& state)
{
    LevelsOnScreen screen;
    const auto books = distinctBooks();
    QImage image(screen.levels.size(), QImage::Format_ARGB32_Premultiplied);
    std::size_t i = 0;
    for (auto _ : state) {
        screen.levels.slotBs10Changed(300.0, books[i++ % books.size()]);
        screen.levels.render(&image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DishLevelPaintIntoImage)->Unit(benchmark::kMicrosecond);

// 500 members, 30 on view; each push of 1,000 elements is matched against the visible rows.
void BM_MentChannelPushPerElement(benchmark::State& state)
{
    dishBenchApp();
    MentStockChannel channel(nullptr, [](const QVector<QString>&) { return QStringList(); });
    MentRows rows;
    for (int r = 0; r < 30; ++r) {
        MentStock m;
        m.code = QStringLiteral("%1").arg(r * 7, 5, 10, QLatin1Char('0'));
        m.exchange = 7;
        m.precision = 3;
        m.text3 = QStringLiteral("10.000");
        rows.insert(m.code, qMakePair(r, m));
    }
    channel.slotStartSub(rows);
    std::vector<std::vector<Market::QuoteDef::NewSmallBasic>> pushes(kBooks);
    for (int p = 0; p < kBooks; ++p)
        for (int e = 0; e < 1000; ++e) {
            Market::QuoteDef::NewSmallBasic n;
            n.key = Utility::convertKey(QStringLiteral("%1").arg(e % 500, 5, 10, QLatin1Char('0')), 7);
            n.time = p * 1000 + e;
            n.last = 10.0 + ((e + p) % 40) * 0.001;
            n.preClose = 10.0;
            pushes[p].push_back(n);
        }
    std::size_t i = 0;
    for (auto _ : state) channel.slotIndexMent(pushes[i++ % pushes.size()]);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MentChannelPushPerElement)->Unit(benchmark::kMicrosecond);

void BM_MentLocalSort500(benchmark::State& state)
{
    dishBenchApp();
    MentModel model;
    QList<MentStock> list;
    for (int i = 0; i < 500; ++i) {
        MentStock m;
        m.code = QStringLiteral("%1").arg((i * 7919) % 100000, 5, 10, QLatin1Char('0'));
        m.name = QStringLiteral("N%1").arg((i * 104729) % 1000);
        m.weight = QStringLiteral("%1%").arg(((i * 31) % 997) / 100.0);
        list.append(m);
    }
    model.setList(list);
    const int column = int(state.range(0));
    bool descending = false;
    for (auto _ : state) {
        model.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
}
BENCHMARK(BM_MentLocalSort500)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace

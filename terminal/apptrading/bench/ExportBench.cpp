// Export of 20,000 history orders: the page's whole job (cell texts, numbers, the workbook and
// its rename) against writing the same cells with libxlsxwriter directly, in the same run.
// The figure to read is the ratio of the two, and the time the GUI thread spends starting it.

#include "BenchApplication.h"
#include "AppHistoryWidget.h"
#include "ExportWorkbook.h"

#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <vector>

namespace {

QApplication* exportBenchApp()
{
    return benchApplication();
}

QList<AppEntrustResponseData_Node> exportBenchOrders(int n)
{
    const char* exchanges[] = {"HKEX", "NASDAQ", "NYSE", "SESH", "SESZ"};
    QList<AppEntrustResponseData_Node> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        AppEntrustResponseData_Node r;
        r.exchange = r.stock_info.exchange = QString::fromLatin1(exchanges[i % 5]);
        r.code = r.stock_info.code = QStringLiteral("%1").arg(i % 3000, 5, 10, QChar('0'));
        r.stock_info.name = QStringLiteral("名称%1").arg(i % 997);
        r.orderqty = 100 + i % 900;
        r.matchqty = i % 100;
        r.orderprice = 10 + (i % 1000) / 100.0;
        r.matchamt = 1000 + i * 0.25;
        r.orderstatus = QStringLiteral("Filled");
        r.dir = i % 2 ? 1 : -1;
        r.avg_trade_price = QString::number(10 + (i % 700) / 100.0);
        r.orderdatetime = QStringLiteral("2024-05-10 09:%1:00").arg(i % 60, 2, 10, QChar('0'));
        r.order_seq = QString::number(100000 + i);
        rows.append(r);
    }
    return rows;
}

const int kExportRows = 20000;

void BM_ExportOrdersThroughThePage(benchmark::State& state)
{
    exportBenchApp();
    const auto rows = exportBenchOrders(kExportRows);
    QStringList titles;
    for (int i = 0; i < 11; ++i) titles << QStringLiteral("T%1").arg(i);
    titles << QString();
    for (auto _ : state) {
        QTemporaryDir dir;
        benchmark::DoNotOptimize(AppHistoryWidget::writeEntrustBook(dir.path(), titles, rows));
    }
    state.SetLabel("20,000 orders, whole job");
}
BENCHMARK(BM_ExportOrdersThroughThePage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same cells, already as UTF-8 texts and numbers, straight into libxlsxwriter.
void BM_ExportOrdersLibraryDirect(benchmark::State& state)
{
    exportBenchApp();
    const auto rows = exportBenchOrders(kExportRows);
    struct Cells {
        std::vector<std::string> texts;
        double qty, matched, amount;
    };
    std::vector<Cells> cells;
    for (const auto& r : rows) {
        Cells c;
        for (const QString& t : {r.stock_info.code + ".HK", r.stock_info.name, r.orderstatus, QStringLiteral("Buy"),
                                 QString::number(r.orderprice, 'f', 3), QString::number(r.avg_trade_price.toDouble(), 'f', 3),
                                 r.orderdatetime, r.order_seq})
            c.texts.push_back(t.toStdString());
        c.qty = static_cast<double>(r.orderqty);
        c.matched = static_cast<double>(r.matchqty);
        c.amount = r.matchamt;
        cells.push_back(std::move(c));
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        const std::string path = (dir.path() + "/direct.xlsx").toStdString();
        lxw_workbook* wb = workbook_new(path.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (int c = 0; c < 11; ++c) worksheet_write_string(ws, 0, c, ("T" + std::to_string(c)).c_str(), nullptr);
        lxw_row_t row = 1;
        for (const Cells& c : cells) {
            const int textColumns[] = {0, 1, 2, 3, 4, 7, 9, 10};
            for (int i = 0; i < 8; ++i) worksheet_write_string(ws, row, textColumns[i], c.texts[i].c_str(), nullptr);
            worksheet_write_number(ws, row, 5, c.qty, nullptr);
            worksheet_write_number(ws, row, 6, c.matched, nullptr);
            worksheet_write_number(ws, row, 8, c.amount, nullptr);
            ++row;
        }
        benchmark::DoNotOptimize(workbook_close(wb));
    }
    state.SetLabel("20,000 orders, the same cells written directly");
}
BENCHMARK(BM_ExportOrdersLibraryDirect)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the GUI thread does when the export starts: copy the lists and hand the job over.
void BM_ExportStartOnGuiThread(benchmark::State& state)
{
    exportBenchApp();
    QTemporaryDir dir;
    AppHistoryWidget page;
    page.setDirectoryChooser([&] { return dir.path(); });
    page.setMessageShower([](const QString&, const QString&) {});
    page.resize(1200, 600);
    page.show();
    page.searchButton()->click();
    EntrustAnswer answer;
    answer.header.response_code = 0;
    for (const auto& r : exportBenchOrders(kExportRows)) answer.data.details.append(r);
    page.takeEntrustAnswer(page.latestQuery(), answer);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        page.exportButton()->click();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.path() + "/" + f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportStartOnGuiThread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

} // namespace

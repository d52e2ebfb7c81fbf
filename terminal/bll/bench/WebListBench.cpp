// A 5,000-row web list answer (a sort list, an option chain) read into its records through
// the fast reader, against the reader's bare parse of the same text and against reading it
// through QJsonDocument. The figures asked for: records / bare parse at most 2, QJsonDocument /
// records at least 4.

#include <SarvikCommon/JsonTextDocument.h>
#include <SarvikCommon/OptionMarket.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveSoption.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

QJsonObject header()
{
    QJsonObject h;
    h["response_code"] = 0;
    h["error_message"] = "";
    h["system_time"] = 1719800000.0;
    h["user_name"] = "13800138000";
    h["version"] = 1;
    h["user_type"] = 1;
    return h;
}

QByteArray sortListText()
{
    QJsonArray rows;
    for (int i = 0; i < 5000; ++i) {
        QJsonObject o;
        o["order"] = i + 1;
        o["code"] = QString::asprintf("%05d", i + 1);
        o["exchange"] = i % 2 ? "HKEX" : "SESH";
        o["name"] = QStringLiteral("Instrument %1").arg(i);
        o["last_px"] = 10.0 + i * 0.013;
        o["rise_and_fall_rate"] = QString::number((i % 200 - 100) / 10.0, 'f', 2);
        o["total_volume_trade"] = 100000.0 + i;
        rows.append(o);
    }
    QJsonObject root;
    root["header"] = header();
    root["response_data"] = rows;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray optionChainText()
{
    QJsonArray beans;
    for (int i = 0; i < 2500; ++i) {
        QJsonArray pair;
        for (int side = 0; side < 2; ++side) {
            QJsonObject sym;
            sym["code"] = QStringLiteral("AAPL240719%1%2").arg(side ? "P" : "C").arg(100000 + i * 50, 8, 10, QChar('0'));
            sym["exchange"] = "NASDAQ";
            sym["name"] = sym["code"];
            sym["strike"] = QString::number(100 + i * 0.05, 'f', 3);
            sym["sub_type"] = side ? "Put" : "Call";
            sym["lot_size"] = "100";
            sym["open_interest"] = QString::number(100 + i);
            QJsonObject o;
            o["us_opt_symbol_info"] = sym;
            o["last_px"] = 1.0 + i * 0.01;
            o["lclose"] = 1.02 + i * 0.01;
            o["rise_and_fall_value"] = -0.02;
            o["rise_and_fall_rate"] = "-1.96";
            o["total_volume_trade"] = i % 13 * 10;
            o["implied_volatility"] = "0.32";
            o["delta"] = side ? "-0.45" : "0.55";
            o["gamma"] = "0.02";
            o["theta"] = "-0.05";
            o["premium"] = "0.02";
            o["maturity_date"] = "2024/07/19";
            pair.append(o);
        }
        QJsonObject bean;
        bean["market"] = pair;
        beans.append(bean);
    }
    QJsonObject body;
    body["option_market_beans"] = beans;
    QJsonObject root;
    root["header"] = header();
    root["response_data"] = body;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

using SortAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>>;
using ChainAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ReceiveSoption>;

const QByteArray& textOf(int which)
{
    static const QByteArray sort = sortListText();
    static const QByteArray chain = optionChainText();
    return which == 0 ? sort : chain;
}

void BM_BareParse(benchmark::State& state)
{
    const QByteArray& text = textOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        JsonTextDocument doc;
        benchmark::DoNotOptimize(doc.parse(text));
    }
    state.SetLabel(state.range(0) == 0 ? "sort list" : "option chain");
}

template <typename Answer>
std::size_t rowsOf(const Answer& a);
template <>
std::size_t rowsOf(const SortAnswer& a)
{
    return static_cast<std::size_t>(a.data.size());
}
template <>
std::size_t rowsOf(const ChainAnswer& a)
{
    return static_cast<std::size_t>(a.data.option_market_beans.size()) * 2;
}

template <typename Answer>
void BM_FastReaderRecords(benchmark::State& state)
{
    const QByteArray& text = textOf(std::is_same<Answer, SortAnswer>::value ? 0 : 1);
    std::size_t rows = 0;
    for (auto _ : state) {
        Answer a;
        a.readAnswer(text);
        rows = rowsOf(a);
        benchmark::DoNotOptimize(a);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

template <typename Answer>
void BM_QJsonDocumentRecords(benchmark::State& state)
{
    const QByteArray& text = textOf(std::is_same<Answer, SortAnswer>::value ? 0 : 1);
    std::size_t rows = 0;
    for (auto _ : state) {
        Answer a;
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        a.jsonToObject(doc.object());
        rows = rowsOf(a);
        benchmark::DoNotOptimize(a);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

} // namespace

BENCHMARK(BM_BareParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FastReaderRecords, SortAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_QJsonDocumentRecords, SortAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FastReaderRecords, ChainAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_QJsonDocumentRecords, ChainAnswer)->Unit(benchmark::kMicrosecond);

#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// An order-list answer as the web service sends it, with rows of realistic width.
QByteArray orderAnswer(int rows)
{
    QByteArray text = R"({"header":{"user_name":"13800000000","imei":"a4:5e:60:d1:22:01","system_time":1717000000123,)"
                      R"("version":1,"user_type":1,"response_code":0,"error_message":""},"response_data":{"details":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            text += ',';
        const QByteArray n = QByteArray::number(i);
        text += R"({"exchange":"HKEX","code":"00)" + QByteArray::number(700 + i % 300) +
                R"(","name":"Tencent Holdings","matchqty":)" + QByteArray::number(i % 5 * 100) +
                R"(,"orderqty":)" + QByteArray::number(500 + i % 7 * 100) +
                R"(,"cancelqty":0,"orderprice":385.2,"matchamt":38520.5,"orderstatus":"Filled",)"
                R"("orderstatusval":"8","order_seq":"A)" + n +
                R"(","dir":1,"errormsg":"","ordertime":"09:31:02","type":"0","type_text":"Limit",)"
                R"("avg_trade_price":"385.200","orderdatetime":"2024/05/28 09:31","orderdatetime_new":"2024-05-28 09:31:02",)"
                R"("bj_date_time":"2024/05/28 09:31:02","stock_info":{"stock_id":700,"exchange":"HKEX","code":"00700",)"
                R"("name":"Tencent Holdings","is_suspend":"0","type":"stock","is_warning":"0","financ":1,)"
                R"("last_time":0,"is_new_stock":0,"issue_price":0}})";
    }
    text += R"(],"total_buy_amt":1200000.5,"total_sale_amt":300000}})";
    return text;
}

// The answer text into records the fast way: JsonTextDocument, then the records' reading.
void BM_ReadOrderListAnswer(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const QByteArray text = orderAnswer(rows);
    for (auto _ : state) {
        ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData> response;
        if (!response.readAnswer(text) || response.data.details.size() != rows)
            state.SkipWithError("answer not read");
        benchmark::DoNotOptimize(response.data.total_buy_amt);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The same through QJsonDocument and QJsonObject, for comparison.
void BM_ReadOrderListAnswerQJson(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const QByteArray text = orderAnswer(rows);
    for (auto _ : state) {
        ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData> response;
        response.jsonToObject(QJsonDocument::fromJson(text).object());
        if (response.data.details.size() != rows)
            state.SkipWithError("answer not read");
        benchmark::DoNotOptimize(response.data.total_buy_amt);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_ReadOrderListAnswer)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ReadOrderListAnswerQJson)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

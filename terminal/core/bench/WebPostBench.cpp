#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>

#include <QV/Base/Common/Log.h>

#include <testing/TestCertificates.h>
#include <testing/WebServer.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

struct SarvikCoreBenchTag;

template <>
struct WebBasisAccess<SarvikCoreBenchTag> {
    static void httpsPost(const std::string& host, const std::string& target, QByteArray& body, QByteArray& answer,
                          int& status)
    {
        WebBasisAPI::httpsPostData(host, target, body, answer, status, false);
    }
};

namespace {

// Sequential round trips from one thread over its one kept-alive HTTPS connection.
void BM_HttpsPostRoundTrip2KiB(benchmark::State& state)
{
    static const bool once = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        QV::Base::Common::commonLibInit(QV_TEST_DATA_DIR "/log-quiet.xml");
        return true;
    }();
    (void)once;
    WebBasisSettings::setExtraCaFile(qvtesting::testCertificates().caFile);

    qvtesting::WebServer::Options options;
    options.tls = true;
    options.keepRequests = false;
    qvtesting::WebServer server(options);
    if (!server.start()) {
        state.SkipWithError("server did not start");
        return;
    }
    server.handle("/quote/line", [](const qvtesting::WebRequest&) {
        return qvtesting::WebResponse::json("{\"response_code\":0,\"data\":{\"price\":10.25,\"volume\":1200}}");
    });

    QByteArray body("{\"header\":{\"ua\":{\"os\":3,\"trader\":\"pc_release_p\"}},\"body\":{\"list\":[");
    for (int i = 0; body.size() < 2048 - 40; ++i) body += "{\"code\":\"" + QByteArray::number(600000 + i) + "\"},";
    body += "{\"code\":\"000001\"}]}}";
    body = body.left(2048);

    int failures = 0;
    for (auto _ : state) {
        QByteArray answer;
        int status = -1;
        WebBasisAccess<SarvikCoreBenchTag>::httpsPost(server.hostPort(), "/quote/line", body, answer, status);
        if (status != 0) ++failures;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["accepted_connections"] = server.acceptedConnections();
    state.counters["failures"] = failures;
}
BENCHMARK(BM_HttpsPostRoundTrip2KiB)->UseRealTime()->MinTime(3.0);

} // namespace

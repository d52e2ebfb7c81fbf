// Giving up the web transfers as the program ends: a post or download that waits on a server
// holding its answers ends at once, whatever its limits, and a later one fails without trying.
#include "TestSupport.h"

#include <testing/TestCertificates.h>
#include <QV/Testing/SilentPort.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Limits far beyond what any case may take: an ending within them proves nothing.
WebBasisSettings::Limits longLimits()
{
    WebBasisSettings::Limits limits;
    limits.postConnectTimeoutMs = 60000;
    limits.postTotalTimeoutMs = 60000;
    limits.lowSpeedTimeS = 60;
    limits.downloadConnectTimeoutMs = 60000;
    limits.downloadTotalTimeoutMs = 60000;
    return limits;
}

// One kind of transfer against "127.0.0.1:<port>"; true when it reported a failure (status
// -1, ok false, the answer and the file untouched).
struct Transfer {
    const char* name;
    std::function<bool(const std::string& hostPort, const std::string& folder)> run;
};

std::ostream& operator<<(std::ostream& out, const Transfer& t) { return out << t.name; }

bool postFailed(const std::string& host, bool tls)
{
    QByteArray body("{\"a\":1}");
    QByteArray answer("old");
    int status = 0;
    if (tls) Web::httpsPost(host, "/silent", body, answer, status, false);
    else Web::httpPost(host, "/silent", body, answer, status, false);
    return status == -1 && answer == "old";
}

const Transfer kTransfers[] = {
    {"https post", [](const std::string& h, const std::string&) { return postFailed("https://" + h, true); }},
    {"http post", [](const std::string& h, const std::string&) { return postFailed("http://" + h, false); }},
    {"plain post", [](const std::string& h, const std::string&) {
         QByteArray answer("old");
         Web::plainPost(h, "/silent", answer);
         return answer == "old";
     }},
    {"download", [](const std::string& h, const std::string& folder) {
         bool ok = true;
         WebBasisAPI::downFiledat(QString::fromStdString("https://" + h + "/file"),
                                  QString::fromStdString(folder + "/file"), ok, QString());
         return !ok && !std::filesystem::exists(folder + "/file");
     }},
    {"Qt download", [](const std::string& h, const std::string& folder) {
         bool ok = false;
         WebBasisAPI::downFile(QString::fromStdString("https://" + h + "/file"), QString::fromStdString(folder + "/file"),
                               ok, QStringLiteral("application/json;charset=UTF-8"));
         return !ok && !std::filesystem::exists(folder + "/file");
     }},
};

class AbandonTest : public ::testing::TestWithParam<Transfer> {
protected:
    void SetUp() override
    {
        ensureTestProcess();
        WebBasisSettings::setLimits(longLimits());
        WebBasisSettings::setExtraCaFile(qvtesting::testCertificates().caFile);
    }
    void TearDown() override
    {
        Web::resumeTransfers();
        WebBasisSettings::setLimits(WebBasisSettings::Limits());
    }

    LogCapture m_log;
    TempFolder m_temp;
};

} // namespace

TEST_P(AbandonTest, ATransferWaitingOnASilentServerEndsAtOnceAndLaterOnesFailWithoutTrying)
{
    const Transfer& transfer = GetParam();
    QV::Testing::SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    const std::string host = "127.0.0.1:" + std::to_string(silent.port());
    const std::string folder = m_temp.path();

    std::packaged_task<bool()> task([&] { return transfer.run(host, folder); });
    std::future<bool> failed = task.get_future();
    std::thread worker(std::move(task));
    ASSERT_TRUE(silent.waitForCaller(milliseconds(20000))) << "the transfer never reached the server";
    // Under way and held: still waiting a moment later.
    EXPECT_EQ(failed.wait_for(milliseconds(300)), std::future_status::timeout);

    const auto given = Clock::now();
    WebBasisAPI::abandonTransfers();
    const bool ended = failed.wait_for(milliseconds(5000)) == std::future_status::ready;
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - given).count();
    if (!ended) WebBasisSettings::setLimits(WebBasisSettings::Limits()); // only the next ones
    worker.join();
    ASSERT_TRUE(ended) << "still waiting " << took << " ms after it was given up";
    EXPECT_TRUE(failed.get()) << "a given-up transfer must read as failed";
    EXPECT_TRUE(WebBasisAPI::transfersAbandoned());

    // A later one goes nowhere and returns at once.
    QV::Testing::SilentPort other;
    const std::string otherHost = "127.0.0.1:" + std::to_string(other.port());
    const auto later = Clock::now();
    EXPECT_TRUE(transfer.run(otherHost, folder));
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - later).count(), 1000);
    EXPECT_FALSE(other.waitForCaller(milliseconds(200))) << "a transfer after the giving up still connected";
}

INSTANTIATE_TEST_SUITE_P(Kinds, AbandonTest, ::testing::ValuesIn(kTransfers),
                         [](const ::testing::TestParamInfo<Transfer>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

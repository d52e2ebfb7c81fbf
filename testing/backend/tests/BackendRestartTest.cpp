// Started again on the same session file and ports (a backend's state folder keeps it), the web
// services still serve the terminal that was logged in to them: its session outlives the
// restart (kept only as a hash), so the charts' history keeps coming without a new login.

#include <QV/Testing/Backend.h>

#include "BackendClientSetup.h"
#include <QV/Testing/OmsServer.h>
#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/WebServices.h>

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

int portOf(const std::string& host)
{
    return std::stoi(host.substr(host.rfind(':') + 1));
}

int fiveMinuteBars()
{
    SendKLineData k;
    k.code = QStringLiteral("00700");
    k.exchange = QStringLiteral("HKEX");
    k.ktype = QStringLiteral("5k");
    k.kcount = 100;
    ResponseListDataTemplate<ReceiveKLineData> out;
    StockService::getStockKLine(k, out);
    return out.size();
}

} // namespace

TEST(BackendRestart, ATerminalLoggedInBeforeStaysLoggedIn)
{
    const std::string dir = backend_client::makeUserFolder("qv-restart");
    ASSERT_FALSE(dir.empty());
    QV::Testing::Backend::Options o;
    o.marketOpen = true;
    const std::string sessions = dir + "/web-sessions";
    auto first = std::make_unique<QV::Testing::Backend>(o);
    ASSERT_TRUE(first->start());
    first->web().keepSessionsIn(sessions);
    ASSERT_TRUE(backend_client::configureFrom(dir, first->configIniUrl(), first->caFile()));
    ASSERT_EQ(UserService::Login("13800138000", "Demo1234", "+86", 1), 0);
    ASSERT_EQ(fiveMinuteBars(), 100);

    // The session's auth code is not in the state folder in the clear.
    const std::string code = SystemSingleton::getInstance()->getHeader().auth_code.toStdString();
    ASSERT_FALSE(code.empty());
    std::ifstream kept(sessions);
    const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("13800138000"), std::string::npos);
    EXPECT_EQ(text.find(code), std::string::npos);

    o.httpsPort = static_cast<std::uint16_t>(portOf(first->web().httpsHost()));
    o.plainPort = static_cast<std::uint16_t>(portOf(first->web().plainHost()));
    o.quotePort = static_cast<std::uint16_t>(first->quotes().port());
    o.omsPort = static_cast<std::uint16_t>(first->oms().port());
    first.reset();
    EXPECT_EQ(fiveMinuteBars(), 0) << "the stopped backend answered";

    QV::Testing::Backend again(o);
    ASSERT_TRUE(again.start());
    EXPECT_EQ(fiveMinuteBars(), 0) << "a server without the session file knows the session";
    again.web().keepSessionsIn(sessions);
    // The trade login, first of all calls after the restart, finds the session too.
    const auto user = QV::Testing::Backend::demoUsers().front();
    QString account = QString::fromStdString(user.fundsAccount);
    QString password = QString::fromStdString(user.tradePassword);
    QString noCode;
    QVector<QString> trade(4);
    AccountService::login(account, password, noCode, trade);
    EXPECT_EQ(trade.value(0), QStringLiteral("0"));
    EXPECT_EQ(trade.value(1), QStringLiteral("0")) << trade.value(2).toStdString();
    EXPECT_EQ(fiveMinuteBars(), 100);
    again.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A terminal retrying its quote link meets a backend started by hand: the quote port queues it
// until the web and the order system serve, so the work its returning link starts at once
// (today's minutes, the calendar) finds them up.
TEST(BackendRestart, AQuoteClientIsTakenInOnlyOnceTheBackendServes)
{
    QV::Testing::Backend b;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket link(io);
    boost::system::error_code ec;
    link.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(b.quotes().port())}, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_FALSE(b.quotes().waitFor([&] { return b.quotes().acceptedConnections() > 0; }, std::chrono::milliseconds(500)))
        << "taken in before the web serves";
    ASSERT_TRUE(b.start());
    EXPECT_TRUE(b.quotes().waitFor([&] { return b.quotes().acceptedConnections() == 1; }));
    b.stop();
}

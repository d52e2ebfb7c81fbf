#include "APEXQPushRegistry.h"

#include "APEXQCodes.h"
#include "APEXQKitRow.h"
#include "APEXQRowReaders.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/sdk/fixapi/FixApi.h>

#include <map>
#include <mutex>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

std::mutex g_mutex;
std::map<long, std::weak_ptr<APEXQOrderBook>> g_books;

// The common start of a callback: the book of the connection, null when the message is to be
// left (an error code, or a connection no adapter owns any more).
std::shared_ptr<APEXQOrderBook> begin(long conn, long msg, const char* name, const APEXQCodes::Titles& titles)
{
    QV_LOG_DEBUG(kApexLog, "fix %s ok!", name);
    if (Fix_GetCode(msg) <= 0) return nullptr;
    if (Common::Log::isDebugEnabled(kApexLog)) {
        const std::string dump = APEXQRowReaders::dumpRow(titles, APEXQKitRow(msg, -1));
        QV_LOG_DEBUG(kApexLog, "%s res: %s", name, dump.c_str());
    }
    return APEXQPushRegistry::find(conn);
}

void repoLog(bool repo, const OrderInsert& o, const char* kind)
{
    if (repo)
        QV_LOG_INFO(kApexLog, "this %s is an SH nihuigou,so m_volume*10 in %s",
                    textOf(o.m_instrumentKey.m_instrumentID).c_str(), kind);
}

} // namespace

void APEXQPushRegistry::add(long connHandle, const std::shared_ptr<APEXQOrderBook>& book)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_books[connHandle] = book;
}

void APEXQPushRegistry::remove(long connHandle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_books.erase(connHandle);
}

std::shared_ptr<APEXQOrderBook> APEXQPushRegistry::find(long connHandle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_books.find(connHandle);
    return it == g_books.end() ? nullptr : it->second.lock();
}

void APEXQPushRegistry::handleOrderReport(APEXQOrderBook& book, const APEXQRow& msg)
{
    bool repo = false;
    auto r = APEXQRowReaders::readOrderReport(msg, book.investorID(), &repo);
    if (!r) return;
    repoLog(repo, r->m_orderInsert, "OrderRtn");
    book.orderReport(msg.number(681), r);
}

void APEXQPushRegistry::handleFillReport(APEXQOrderBook& book, const APEXQRow& msg)
{
    bool repo = false;
    auto f = APEXQRowReaders::readFillReport(msg, book.investorID(), &repo);
    repoLog(repo, f.trade->m_orderInsert, "TradeRtn");
    book.fillReport(msg.number(681), f.trade, f.order);
}

void APEXQPushRegistry::handleCancelReport(APEXQOrderBook& book, const APEXQRow& msg)
{
    bool unexpected = false, repo = false;
    auto r = APEXQRowReaders::readCancelReport(msg, book.investorID(), &unexpected, &repo);
    if (unexpected) QV_LOG_ERROR(kApexLog, "received unexpect order status,please check!!!");
    repoLog(repo, r->m_orderInsert, "OrderRtn");
    book.orderReport(msg.number(681), r);
}

bool APEXQPushRegistry::callBack_OrderRtn(long conn, long msg, long, void*)
{
    try {
        if (auto book = begin(conn, msg, "CallBack_OrderRtn 100065", APEXQCodes::orderReportTitles()))
            handleOrderReport(*book, APEXQKitRow(msg, -1));
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kApexLog, "order report push failed: %s", e.what());
    }
    return true;
}

bool APEXQPushRegistry::callBack_TradeRtn(long conn, long msg, long, void*)
{
    try {
        if (auto book = begin(conn, msg, "CallBack_TradeRtn 100064", APEXQCodes::fillReportTitles()))
            handleFillReport(*book, APEXQKitRow(msg, -1));
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kApexLog, "fill report push failed: %s", e.what());
    }
    return true;
}

bool APEXQPushRegistry::callBack_OrderCancelRtn(long conn, long msg, long, void*)
{
    try {
        if (auto book = begin(conn, msg, "CallBack_OrderCancelRtn 100066", APEXQCodes::cancelReportTitles()))
            handleCancelReport(*book, APEXQKitRow(msg, -1));
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kApexLog, "cancel report push failed: %s", e.what());
    }
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV

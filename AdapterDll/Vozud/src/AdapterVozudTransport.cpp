// AdapterVozud_Trade: framing and compression of outgoing messages, inflating received
// frames and handing each message to the handler of its type.
#include "VozudText.h"
#include "AdapterVozud_Trade.h"
#include "VozudMask.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>

#include <boost/asio/post.hpp>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;
using vozud::splitTrimmed;
using vozud::digits;

namespace {

int64_t nowMicros()
{
    return Common::UTC().microseconds();
}
} // namespace

bool AdapterVozud_Trade::sendData(const std::string& text)
{
    const int64_t t1 = nowMicros();
    const auto c = client();
    if (!c) {
        // The text may hold a password: it is not written here.
        QV_LOG_ERROR(kLog, "AdapterVozud_Trade::sendData m_VozudClient is null,please check");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (!m_sendDeflate.deflate(text.data(), text.size(), m_sendBuffer) || m_sendBuffer.size() > 0x7fffffffu) {
        QV_LOG_ERROR(kLog, "compress error,lenXXX =%d,please check: org msg is %s", static_cast<int>(text.size()),
                     VozudMask::mask(text).c_str());
        return false;
    }
    const uint32_t n = static_cast<uint32_t>(m_sendBuffer.size());
    const char word[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char((n >> 24) & 0xff)};
    m_sendBuffer.insert(0, word, 4);
    QV_LOG_DEBUG(kLog, "[Send]Real:%d, org:%d", static_cast<int>(n), static_cast<int>(text.size()));
    QV_LOG_INFO(kLog, "--Vozud--will send, t1:%lld, d1:%lld, orgLen:%d, sendLen:%d, orgData:%s",
                static_cast<long long>(t1), static_cast<long long>(nowMicros() - t1), static_cast<int>(text.size()),
                static_cast<int>(n), VozudMask::mask(text).c_str());
    return c->async_sendData(&m_sendBuffer[0], static_cast<int>(m_sendBuffer.size()));
}

void AdapterVozud_Trade::onPackage(const void* body, unsigned int length)
{
    if (!body) return;
    std::string text;
    VozudDeflate::Inflated result;
    {
        std::lock_guard<std::mutex> lock(m_recvMutex);
        result = m_recvDeflate.inflate(body, length, m_recvBuffer);
        text.assign(m_recvBuffer);
    }
    QV_LOG_DEBUG(kLog, "--Vozud--received:[Recv]Real:%d, org:%d", static_cast<int>(text.size()),
                 static_cast<int>(length));
    if (result == VozudDeflate::Inflated::Ok) {
        boost::asio::post(m_recvEngine->appIO(), [this, text = std::move(text), length] {
            try {
                dispatchMessage(text, length);
            } catch (const std::exception& e) {
                QV_LOG_ERROR(kLog, "--Vozud--handling a message raised: %s", e.what());
            }
        });
        return;
    }
    const char* why = result == VozudDeflate::Inflated::TooLarge ? "the message inflates beyond 10 MiB"
                      : result == VozudDeflate::Inflated::Cut    ? "the message was cut short"
                                                                 : "the message is not DEFLATE data";
    QV_LOG_ERROR(kLog, "--Vozud--dropped a received message of %u bytes: %s", length, why);
    // Its request, when the number can still be read, is answered on the receive thread
    // with the others.
    text.resize(std::min<std::size_t>(text.size(), 4096));
    boost::asio::post(m_recvEngine->appIO(), [this, text = std::move(text), why] { brokenMessage(text, why); });
}

void AdapterVozud_Trade::brokenMessage(const std::string& partial, const std::string& why)
{
    const std::size_t at = partial.find("msgnum=\"");
    if (at == std::string::npos) return;
    const std::size_t from = at + 8;
    const std::size_t end = partial.find('"', from);
    if (end == std::string::npos || end - from > 20) return;
    Pending p;
    if (takePending(partial.substr(from, end - from), [](const Pending& q) { return q.kind != Kind::Currency; }, p))
        failRequest(p, why);
}

void AdapterVozud_Trade::dispatchMessage(const std::string& text, unsigned int received)
{
    const int64_t t1 = nowMicros();
    pugi::xml_document doc;
    VozudClient::parse(text.data(), text.size(), doc);
    const pugi::xml_node root = doc.document_element();
    const std::string type = root.attribute("type").value();
    const std::string msgnum = root.attribute("msgnum").value();
    std::string error, status;
    VozudClient::childText(root, "error", error);
    VozudClient::childText(root, "status", status);

    static const char* const logged[] = {"portfolio_response", "order_notification", "trade_notification",
                                         "order_enq_response", "multi_order_response", "order_trades_enq_response",
                                         "os_order_response", "cash_io_response", "product_io_response"};
    for (const char* t : logged)
        if (type == t) {
            QV_LOG_INFO(kLog, "%d        %d          %s compress real", static_cast<int>(received),
                        static_cast<int>(text.size()), type == "multi_order_response" ? "multi_order_response(today all order)" : t);
            break;
        }

    if (type == "response") responsePackage(root, msgnum, status, error);
    else if (type == "portfolio_response") portfolioPackage(root, msgnum);
    else if (type == "order_notification") orderNotificationPackage(root);
    else if (type == "trade_notification") tradeNotificationPackage(root);
    else if (type == "order_enq_response") order_enqresponse(root, msgnum, error);
    else if (type == "multi_order_response") multi_order_response(root, msgnum, error);
    else if (type == "order_trades_enq_response") order_trades_enq_response(root, msgnum, error);
    else if (type == "os_order_response") osOrderPackage(root, msgnum);
    else if (type == "exchange_master_response" || type == "ccy_enq_response") ccy_enq_response(root, msgnum);
    else if (type == "cash_io_response") cash_io_response(root, msgnum);
    else if (type == "product_io_response") product_io_response(root, msgnum);
    else if (type == "client_cash_bal_response") cashBalancePackage(root, msgnum);
    else if (type == "client_auth_response") client_auth_response(root, msgnum);
    else if (type == "ipo_master_response") ipo_master_response(root, msgnum);
    else if (type == "ipo_enq_response") ipo_enq_response(root, msgnum);

    QV_LOG_DEBUG(kLog, "--Vozud--received, t1:%lld, d3:%lld, orgLen:%d, orgType:%s, orgData:%s",
                 static_cast<long long>(t1), static_cast<long long>(nowMicros() - t1), static_cast<int>(text.size()),
                 type.c_str(), VozudMask::mask(text).c_str());
}

void AdapterVozud_Trade::responsePackage(const pugi::xml_node& root, const std::string& msgnum,
                                         const std::string& status, const std::string& error)
{
    // A success of a query or enquiry says nothing yet: its rows come in their own answer,
    // which takes the entry.
    const bool success = status == "0";
    Pending p;
    const bool mine = takePending(msgnum,
                                  [success](const Pending& q) {
                                      if (!success) return true;
                                      switch (q.kind) {
                                      case Kind::Login:
                                      case Kind::Insert:
                                      case Kind::Update:
                                      case Kind::Cancel:
                                      case Kind::TransferSerial:
                                      case Kind::TransferInstrument:
                                      case Kind::ReleaseHold:
                                      case Kind::ChangePwd:
                                      case Kind::SetPwd:
                                      case Kind::FundTransfer:
                                      case Kind::IPOApply:
                                      case Kind::IPOCancel: return true;
                                      default: return false;
                                      }
                                  },
                                  p);
    if (!mine) return; // an answer to nothing pending (answered already, or never asked)
    switch (p.kind) {
    case Kind::Login: loginPackage(p, msgnum, status, error); break;
    case Kind::Insert: placeOrderPackage(p, root, status, error); break;
    case Kind::Cancel: cancelOrderPackage(p, status, error); break;
    case Kind::Update: updateOrderPackage(p, status, error); break;
    case Kind::TransferSerial:
    case Kind::TransferInstrument: transferPackage(p, status, error); break;
    case Kind::Currency:
    case Kind::OwnOsOrder:
        QV_LOG_ERROR(kLog, "--Vozud--the server refused the adapter's own enquiry %s: %s", msgnum.c_str(),
                     error.c_str());
        break;
    case Kind::ReleaseHold:
    case Kind::ChangePwd:
    case Kind::SetPwd:
    case Kind::Authenticate:
    case Kind::FundTransfer:
    case Kind::IPOApply:
    case Kind::IPOCancel:
    case Kind::IPOList:
    case Kind::IPOOrder:
    case Kind::SettlementAcc: accountServicePackage(p, status, error); break;
    default: failRequest(p, error.empty() ? "refused by the Vozud server" : error); break;
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV

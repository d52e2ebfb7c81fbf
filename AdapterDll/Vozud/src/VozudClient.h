#pragma once

#include "OrderVozud.h"
#include "VozudFrameCutter.h"

#include <QV/Base/Adapter/TradeRecords.h>
#include <QV/Base/Rpc/TcpClientRaw.h>

#include <boost/shared_ptr.hpp>
#include <pugixml.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class AdapterVozud_Trade;

// A currency of the server's list.
struct VozudCurrency {
    std::string m_code;
    bool m_baseCurrency = false;
    double m_rate = 0;
    double m_bidRate = 0;
    double m_askRate = 0;
};
using VozudCurrencyTable = std::map<std::string, VozudCurrency>;

// The fields of an outgoing message, in the order they are written.
using VozudFields = std::vector<std::pair<std::string, std::string>>;

// The connection to the Vozud trading server: cuts the stream into frames and hands each
// body to the owner, reports connection and loss, sends the keep-alive. Its static part
// builds outgoing XML messages and reads the server's answers into adapter records.
// The callbacks run on the client engine's network threads, one at a time; the static
// functions keep no state and run on any thread.
class VozudClient : public Rpc::TcpClientRaw {
public:
    VozudClient(const boost::shared_ptr<Rpc::RpcEngine>& engine, const std::string& addresses,
                AdapterVozud_Trade* owner);
    ~VozudClient() override;

    // Any thread: begins the asynchronous connect.
    int start();

    // --- the message envelope ---
    // The printed message: root "message" with "type" then "msgnum", one child per field,
    // four-space indent, "\n" line ends; without fields one empty-element tag and "\n".
    // Values have & < > " ' and control characters written as references.
    static void buildMessage(const std::string& type, const std::string& msgnum, const VozudFields& fields,
                             std::string& out);
    // Parses a received text; the root is the document's first element (null when none, and
    // null for a text that is not well-formed XML).
    static bool parse(const char* text, std::size_t length, pugi::xml_document& doc);
    static bool getTypeAndMsgnum(const std::string& text, std::string& type, std::string& msgnum);
    static bool getChildText(const std::string& text, const char* name, std::string& out);
    // The text of the first child element `name` of `node`: false when absent.
    static bool childText(const pugi::xml_node& node, const char* name, std::string& out);
    // Where a conversion from the server's encoding would go; the server's texts are UTF-8.
    static std::string toInternalText(const char* text);

    // --- readers: an answer text (or its parsed root) into records ---
    static bool getOrder_enqValue(const pugi::xml_node& root, OrderQryRsp& out);
    static bool getMulti_order_response(const pugi::xml_node& root, std::vector<OrderQryRsp>& out);
    static bool getMulti_Trade_response(const pugi::xml_node& root, std::vector<TradeQryRsp>& out);
    static bool getorder_trades_enq_response(const pugi::xml_node& root, std::vector<TradeQryRsp>& out);
    static bool getos_order_response(const pugi::xml_node& root, std::map<std::string, OrderVozud>& orders);
    static bool getos_order_response_rtn(const pugi::xml_node& root, std::vector<OrderQryRsp>& out);
    static bool getportfolio_product_pos(const pugi::xml_node& root, std::vector<PositionQryRsp>& out);
    static bool getportfolio_cash_pos(const pugi::xml_node& root, std::vector<AccountQryRsp>& out);
    static bool getccy_enq_response(const pugi::xml_node& root, VozudCurrencyTable& table);
    static bool getclient_cash_bal_response(const pugi::xml_node& root, std::vector<SettlementAccountQryRsp>& out);
    static bool getcash_io_response(const pugi::xml_node& root, std::vector<TransferSerialRsp>& out);
    static bool getproduct_io_response(const pugi::xml_node& root, std::vector<TransferInstrumentRsp>& out);
    static bool getipo_master_response(const pugi::xml_node& root, std::vector<IPOListQryRsp>& out);
    static bool getipo_enq_response(const pugi::xml_node& root, std::vector<IPOOrderQryRsp>& out);
    static bool getclient_auth_response(const pugi::xml_node& root, AuthenticateRsp& out);

    // The same readers on a whole text.
    template <class Out>
    static bool read(bool (*reader)(const pugi::xml_node&, Out&), const std::string& text, Out& out)
    {
        pugi::xml_document doc;
        parse(text.data(), text.size(), doc);
        return reader(doc.document_element(), out);
    }

protected:
    void onConnected() override;
    void onDisconnected(const boost::system::error_code& ec) override;
    void onDataReceived(void* data, unsigned int length) override;
    void onSendingHeartbeat() override;

private:
    AdapterVozud_Trade* m_owner;
    VozudFrameCutter m_cutter;
};

} // namespace Adapter
} // namespace Base
} // namespace QV

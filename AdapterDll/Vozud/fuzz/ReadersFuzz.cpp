// Every answer reader over hostile texts: the first byte picks the reader.
#include "VozudClient.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    pugi::xml_document doc;
    VozudClient::parse(text.data(), text.size(), doc);
    const pugi::xml_node root = doc.document_element();
    switch (data[0] % 16) {
    case 0: { OrderQryRsp r{}; VozudClient::getOrder_enqValue(root, r); break; }
    case 1: { std::vector<OrderQryRsp> v; VozudClient::getMulti_order_response(root, v); break; }
    case 2: { std::vector<TradeQryRsp> v; VozudClient::getMulti_Trade_response(root, v); break; }
    case 3: { std::vector<TradeQryRsp> v; VozudClient::getorder_trades_enq_response(root, v); break; }
    case 4: { std::map<std::string, OrderVozud> m; VozudClient::getos_order_response(root, m); break; }
    case 5: { std::vector<OrderQryRsp> v; VozudClient::getos_order_response_rtn(root, v); break; }
    case 6: { std::vector<PositionQryRsp> v; VozudClient::getportfolio_product_pos(root, v); break; }
    case 7: { std::vector<AccountQryRsp> v; VozudClient::getportfolio_cash_pos(root, v); break; }
    case 8: { VozudCurrencyTable t; VozudClient::getccy_enq_response(root, t); break; }
    case 9: { std::vector<SettlementAccountQryRsp> v; VozudClient::getclient_cash_bal_response(root, v); break; }
    case 10: { std::vector<TransferSerialRsp> v; VozudClient::getcash_io_response(root, v); break; }
    case 11: { std::vector<TransferInstrumentRsp> v; VozudClient::getproduct_io_response(root, v); break; }
    case 12: { std::vector<IPOListQryRsp> v; VozudClient::getipo_master_response(root, v); break; }
    case 13: { std::vector<IPOOrderQryRsp> v; VozudClient::getipo_enq_response(root, v); break; }
    case 14: { AuthenticateRsp r{}; VozudClient::getclient_auth_response(root, r); break; }
    default: { std::string a, b; VozudClient::getTypeAndMsgnum(text, a, b); VozudClient::getChildText(text, "status", a); }
    }
    return 0;
}

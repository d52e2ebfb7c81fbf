#pragma once

#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/TradeRecords.h>
#include <QV/sdk/cqg/CQGCEL.h>

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

class AdapterCQG_Trade;
class CCQGThread;

// Lives on the control's thread (CCQGThread): makes, configures and starts the control, takes
// every event of the control, and keeps the configured account's data that the requests read:
// its account records, positions, trades and the order book. Every member function: the
// control's thread only. Answers reach the host through the adapter's answer strand.
class CQGAPIDlg : public CQG::ICQGCELEvents {
public:
    CQGAPIDlg();
    ~CQGAPIDlg();

    void attach(AdapterCQG_Trade* adapter, const AdapterParams& params, CQG::ICQGNotify* notify);
    // Makes the control; false when it cannot be made.
    bool OnInitDialog();
    // Disconnects the event sink and releases every object of the control.
    void shutdown();
    void pumpEvents();

    // Request handlers.
    RspInfo insertCQGOrder(const OrderInsert& req);
    RspInfo cancelCQGOrder(const OrderCancel& req);
    long qryCQGOrder(int requestId);
    RspInfo qryCQGTrade(std::vector<TradeQryRsp>& results);
    RspInfo qryCQGNAV(std::vector<AccountQryRsp>& results);
    RspInfo qryCQGPosition(std::vector<PositionQryRsp>& results);

    // Events of the control.
    void OnGWConnectionStatusChanged(int status) override;
    void OnDataConnectionStatusChanged(int status) override;
    void OnInstrumentSubscribed(const std::u16string& symbol, CQG::ICQGInstrument* instrument) override;
    void OnAccountChanged(int change, CQG::ICQGAccount* account, CQG::ICQGPosition* position) override;
    void OnDataError(CQG::ICQGObject* object, const std::u16string& description) override;
    void OnIncorrectSymbol(const std::u16string& symbol) override;
    void OnQueryProgress(CQG::ICQGOrdersQuery* query, CQG::ICQGError* error) override;
    void OnOrderChanged(int change, CQG::ICQGOrder* order, CQG::ICQGObject* properties, CQG::ICQGFill* fill,
                        CQG::ICQGError* error) override;

private:
    void createCQGControl();
    void reloadAccount();
    void updateAccount(CQG::ICQGAccount* account);
    void reloadPositions(CQG::ICQGAccount* account);
    void updatePosition(CQG::ICQGAccount* account, CQG::ICQGPosition* position);
    void loginStep(CQG::ICQGAccount* account);
    AccountQryRsp toAccount(CQG::ICQGAccount* account);
    PositionQryRsp toPosition(CQG::ICQGAccount* account, CQG::ICQGPosition* position);
    // The order's common part; false when the order belongs to another account.
    bool toOrder(CQG::ICQGOrder* order, OrderInsert& common, int& status, int& remain, int& traded,
                 CQG::DateTime& lastChange);
    std::string accountName(CQG::ICQGAccount* account);

    CQG::ICQGCEL* m_cel = nullptr;
    AdapterCQG_Trade* m_pAdapter = nullptr;
    AdapterParams m_params;
    CQG::ICQGNotify* m_notify = nullptr;
    std::string m_accountName;

    std::mutex m_dataLock;
    int m_pendingAccounts = 0;
    std::vector<AccountQryRsp> m_accountList;
    std::vector<PositionQryRsp> m_positionList;
    std::map<std::string, CQG::ICQGAccount*> m_accounts; // one reference each
    std::vector<TradeQryRsp> m_tradeList;
    std::map<std::string, CQG::ICQGOrder*> m_orderDirct; // one reference each
    std::set<std::string> m_fillIDs;
    std::deque<int> m_orderQueries; // request ids of the order queries under way
};

} // namespace Adapter
} // namespace Base
} // namespace QV

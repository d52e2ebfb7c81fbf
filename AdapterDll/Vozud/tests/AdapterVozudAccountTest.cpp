// The account services against the loopback Vozud server: held-order release, cash
// balances, passwords and authentication, fund transfer and the new-issue requests.
#include "VozudTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vozud_test;
using QV::Testing::VozudServer;

namespace {

class AdapterVozudAccountTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    void TearDown() override
    {
        if (adapter) adapter->stop();
        adapter.reset();
        server.stop();
    }

    void loggedIn()
    {
        adapter.reset(new AdapterVozud_Trade(paramsFor(server), fastTiming()));
        rec.connect(*adapter);
        rec.connectAccountServices(*adapter);
        ASSERT_EQ(0, adapter->start());
        ASSERT_EQ("login 0 login iVozud success C1001", rec.take("login"));
        ASSERT_TRUE(server.waitFor("os_order", 2));
    }

    // Every answer the server sent so far has been handled: a query after them is answered
    // after them, on the same receive thread and strand.
    void settle()
    {
        auto q = zeroed<SettlementAccountQryReq>();
        setText(q.m_accountID, "C1003");
        ASSERT_EQ(0, adapter->reqSettlementAccount(&q, 999));
        ASSERT_EQ("balance 999 0  null last", rec.take("balance 999"));
    }

    ChangePasswordReq pwd(const std::string& user, const std::string& oldPwd, const std::string& newPwd)
    {
        auto r = zeroed<ChangePasswordReq>();
        setText(r.m_userID, user);
        setText(r.m_accountID, user);
        setText(r.m_passwordOld, oldPwd);
        setText(r.m_passwordNew, newPwd);
        return r;
    }

    AuthenticateReq auth(const std::string& account, const std::string& password)
    {
        auto r = zeroed<AuthenticateReq>();
        setText(r.m_userID, "u1");
        setText(r.m_accountID, account);
        setText(r.m_password, password);
        setText(r.m_ipAddress, "10.1.2.3");
        setText(r.m_accType, "C");
        return r;
    }

    FundTransferReq transfer(int dir, double amount, int bank = 1, const std::string& account = "C1001")
    {
        auto r = zeroed<FundTransferReq>();
        setText(r.m_accountID, account);
        setText(r.m_password, "pw-1001");
        r.m_currency = Currency::HKD;
        r.m_dir = static_cast<TransferDirection>(dir);
        r.m_amount = amount;
        r.m_bankID = bank;
        setText(r.m_bankAccountID, "012-345-678");
        setText(r.m_text, "salary");
        return r;
    }

    IPOApplyReq apply(const std::string& code, Exchange exchange = Exchange::HKEX)
    {
        auto r = zeroed<IPOApplyReq>();
        setText(r.m_userID, "u1");
        setText(r.m_accountID, "C1001");
        r.m_instrumentKey.m_exchangeID = exchange;
        setText(r.m_instrumentKey.m_instrumentID, code);
        r.m_volume = 1000;
        r.m_marginRatio = 0.9;
        return r;
    }

    VozudServer server;
    boost::shared_ptr<AdapterVozud_Trade> adapter;
    Recorder rec;
};

} // namespace

TEST_F(AdapterVozudAccountTest, PasswordChangeAndSetDecideWhichPasswordAuthenticates)
{
    loggedIn();
    auto change = pwd("C1001", "pw-1001", "new-77");
    ASSERT_EQ(0, adapter->reqChangePassword(&change, 11));
    EXPECT_EQ("chgPwd 11 0 Vozud ChangePasswordPackage sussess C1001", rec.take("chgPwd"));
    const auto sent = server.received("chg_pwd");
    ASSERT_EQ(1u, sent.size());
    std::vector<std::string> names;
    for (const auto& f : sent[0].fields) names.push_back(f.first);
    EXPECT_EQ((std::vector<std::string>{"client_acc_code", "new_pwd", "type", "old_pwd"}), names);

    // The old password no longer changes anything.
    ASSERT_EQ(0, adapter->reqChangePassword(&change, 12));
    EXPECT_EQ("chgPwd 12 -1 --Vozud--ChangePasswordPackage fail[old password does not match] C1001", rec.take("chgPwd"));

    auto withNew = auth("C1001", "new-77");
    ASSERT_EQ(0, adapter->reqAuthenticate(&withNew, 13));
    // The server's data answer: its account and last login, nothing of the request.
    EXPECT_EQ("auth 13 0  |C1001 20261216 91530", rec.take("auth"));
    auto withOld = auth("C1001", "pw-1001");
    ASSERT_EQ(0, adapter->reqAuthenticate(&withOld, 14));
    EXPECT_EQ("auth 14 -1 --Vozud--Authenticate falil[invalid password] u1|C1001 0 0", rec.take("auth"));

    // A set needs no old password and sends none.
    auto set = pwd("C1001", "ignored", "set-88");
    ASSERT_EQ(0, adapter->reqSetPassword(&set, 15));
    EXPECT_EQ("setPwd 15 0 Vozud SetPasswordPackage C1001", rec.take("setPwd"));
    EXPECT_FALSE(server.received("set_internet_pwd")[0].has("old_pwd"));
    EXPECT_EQ("set-88", server.password("C1001"));
    auto withSet = auth("C1001", "set-88");
    ASSERT_EQ(0, adapter->reqAuthenticate(&withSet, 16));
    EXPECT_EQ("auth 16 0  |C1001 20261216 91530", rec.take("auth"));

    // The server answered each authentication with its data and a "response": one answer each.
    settle();
    EXPECT_EQ(3u, rec.count("auth "));
    EXPECT_EQ(0u, adapter->pendingCount());
}

TEST_F(AdapterVozudAccountTest, RequestsAreSentAsTheServerExpectsAndAnsweredOnce)
{
    loggedIn();
    auto bal = zeroed<SettlementAccountQryReq>();
    setText(bal.m_userID, "u1");
    setText(bal.m_accountID, "C1001");
    ASSERT_EQ(0, adapter->reqSettlementAccount(&bal, 21));
    // The rows are the server's balances: they name neither user nor account.
    EXPECT_EQ((std::vector<std::string>{"balance 21 0  |:HKD=1250000", "balance 21 0  |:USD=82000",
                                        "balance 21 0  |:CNY=310000 last"}),
              rec.all("balance 21", 3));

    auto in = transfer(1, 100);
    ASSERT_EQ(0, adapter->reqFundTransfer(&in, 22));
    EXPECT_EQ("transfer 22 0 Vozud[In]success C1001", rec.take("transfer"));
    auto m = server.received("cash_in").at(0);
    EXPECT_EQ("HKD", m.field("ccy"));
    EXPECT_EQ("100.000000", m.field("amount"));
    EXPECT_FALSE(m.has("bank_code"));
    EXPECT_FALSE(m.has("bank_acc"));

    auto out = transfer(2, 50.5);
    ASSERT_EQ(0, adapter->reqFundTransfer(&out, 23));
    EXPECT_EQ("transfer 23 0 Vozud[Out]success C1001", rec.take("transfer"));
    m = server.received("cash_out").at(0);
    EXPECT_EQ("ABC", m.field("bank_code"));
    EXPECT_EQ("012-345-678", m.field("bank_acc"));

    server.refuse("cash_out", "bank closed");
    ASSERT_EQ(0, adapter->reqFundTransfer(&out, 24));
    EXPECT_EQ("transfer 24 -1 --Vozud--[Out]fail[bank closed] C1001", rec.take("transfer"));

    auto a = apply("02599");
    ASSERT_EQ(0, adapter->reqIPOApply(&a, 31));
    EXPECT_EQ("ipoApply 31 0  |C1001/02599", rec.take("ipoApply")); // the account and issue asked for
    m = server.received("ipo_add").at(0);
    EXPECT_EQ("1000", m.field("qty"));
    EXPECT_EQ("0.900000", m.field("loan_ratio"));
    EXPECT_EQ("HKEX", m.field("exchange_code"));
    ASSERT_EQ(0, adapter->reqIPOApply(&a, 32));
    EXPECT_EQ("ipoApply 32 -1 already applied |C1001/02599", rec.take("ipoApply"));

    auto enq = zeroed<IPOOrderQryReq>();
    setText(enq.m_accountID, "C1001");
    ASSERT_EQ(0, adapter->reqQryIPOOrder(&enq, 33));
    EXPECT_EQ("ipoOrder 33 0  02599=1000 last", rec.take("ipoOrder"));

    auto cancel = zeroed<IPOCancel>();
    setText(cancel.m_accountID, "C1001");
    cancel.m_instrumentKey = a.m_instrumentKey;
    setText(cancel.m_orderID, "kept-out");
    ASSERT_EQ(0, adapter->reqIPOCancel(&cancel, 34));
    EXPECT_EQ("ipoCancel 34 0  record", rec.take("ipoCancel"));
    ASSERT_EQ(0, adapter->reqQryIPOOrder(&enq, 35));
    EXPECT_EQ("ipoOrder 35 0  null last", rec.take("ipoOrder"));

    // A release by reference: the server knows no such order and says so.
    auto release = zeroed<ReleaseHoldOrderReq>();
    setText(release.m_accountID, "C1001");
    setText(release.m_orderLocalRef, "R-404");
    setText(release.m_password, "pw-1001");
    setText(release.m_localIPAddress, "10.1.2.3");
    ASSERT_EQ(0, adapter->reqReleaseHoldOrder(&release, 41));
    EXPECT_EQ("release 41 -1 order not found C1001/ last", rec.take("release"));
    m = server.received("order_action:ReleaseHold").at(0);
    std::vector<std::string> names;
    for (const auto& f : m.fields) names.push_back(f.first);
    EXPECT_EQ((std::vector<std::string>{"reference", "password", "client_acc_code", "ip_address"}), names);

    settle();
    EXPECT_EQ(3u, rec.count("balance 21"));
    EXPECT_EQ(1u, rec.count("ipoOrder 33"));
    EXPECT_EQ(0u, adapter->pendingCount());
}

TEST_F(AdapterVozudAccountTest, RequestsRefusedLocallyAreAnsweredOnceAndNeverSent)
{
    loggedIn();
    server.clearReceived();
    auto noOrder = zeroed<ReleaseHoldOrderReq>();
    setText(noOrder.m_accountID, "C1001");
    auto noAccount = zeroed<ReleaseHoldOrderReq>();
    setText(noAccount.m_orderSysRef, "O1");
    auto noBank = transfer(2, 10, 5);
    auto noDir = transfer(0, 10);
    auto badDir = transfer(7, 10);
    auto noTransferAccount = transfer(1, 10, 1, "");
    auto noAuthAccount = auth("", "x");
    auto noAuthPwd = auth("C1001", "");
    auto noUser = pwd("", "a", "b");
    auto usApply = apply("AAPL", Exchange::NASDAQ);
    auto list = zeroed<IPOListQryReq>();
    list.m_exchange = Exchange::SSE;
    auto noBalAccount = zeroed<SettlementAccountQryReq>();

    struct Case {
        std::function<int()> call;
        int returns;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {[&] { return adapter->reqReleaseHoldOrder(&noOrder, 1); }, -1,
         "release 1 -1 reqReleaseHoldOrder m_orderSysRef and m_orderLocalRef can not both be null C1001/ last"},
        {[&] { return adapter->reqReleaseHoldOrder(&noAccount, 2); }, -1,
         "release 2 -1 reqReleaseHoldOrder m_accountID can not be null /O1 last"},
        {[&] { return adapter->reqReleaseHoldOrder(nullptr, 3); }, -1,
         "release 3 -1 receive a null reqReleaseHoldOrder null last"},
        {[&] { return adapter->reqFundTransfer(&noBank, 4); }, -1, "transfer 4 -1 m_bankID 5 has no bank code null"},
        {[&] { return adapter->reqFundTransfer(&noDir, 5); }, -1,
         "transfer 5 -1 m_dir must be 1 (in) or 2 (out), not 0 null"},
        {[&] { return adapter->reqFundTransfer(&badDir, 6); }, -1,
         "transfer 6 -1 m_dir must be 1 (in) or 2 (out), not 7 null"},
        {[&] { return adapter->reqFundTransfer(&noTransferAccount, 7); }, -1,
         "transfer 7 -1 m_accountID can not be null null"},
        {[&] { return adapter->reqAuthenticate(&noAuthAccount, 8); }, -1,
         "auth 8 -1 reqAuthenticate m_accountID can not bu null null"},
        {[&] { return adapter->reqAuthenticate(&noAuthPwd, 9); }, -1,
         "auth 9 -1 reqAuthenticate m_password can not bu null null"},
        {[&] { return adapter->reqAuthenticate(nullptr, 10); }, -1, "auth 10 -1 receive a null reqAuthenticate null"},
        {[&] { return adapter->reqChangePassword(&noUser, 11); }, 0, "chgPwd 11 -1 m_userID can not be null null"},
        {[&] { return adapter->reqSetPassword(&noUser, 12); }, 0, "setPwd 12 -1 m_userID can not be null null"},
        {[&] { return adapter->reqIPOApply(&usApply, 13); }, 0, "ipoApply 13 -1 exchangid error, 9 null"},
        {[&] { return adapter->reqQryIPOList(&list, 14); }, 0, "ipoList 14 -1 exchangid error, 5 null last"},
        {[&] { return adapter->reqSettlementAccount(&noBalAccount, 15); }, -1,
         "balance 15 -1 reqSettlementAccount m_accountID can not be null |:NA=0 last"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.returns, c.call()) << c.answer;
        const std::string kind = c.answer.substr(0, c.answer.find(' ', c.answer.find(' ') + 1));
        EXPECT_EQ(c.answer, rec.take(kind));
    }
    settle();
    EXPECT_EQ(1u, server.received().size()); // only the settling query went out
    EXPECT_EQ(0, adapter->reqChangePassword(nullptr, 16) + 1);
    EXPECT_EQ(0, adapter->reqFundTransfer(nullptr, 17) + 1);
}

TEST_F(AdapterVozudAccountTest, IpoListWithSeveralRowsNoneAndAnUnexpectedPriceRange)
{
    loggedIn();
    auto list = zeroed<IPOListQryReq>();
    list.m_exchange = Exchange::HKEX;
    list.m_closeDate = 20180305;
    list.m_closeTime = 93000;
    ASSERT_EQ(0, adapter->reqQryIPOList(&list, 51));
    EXPECT_EQ((std::vector<std::string>{"ipoList 51 0  02599 10.500000-12.800000 qty3",
                                        "ipoList 51 0  06699 3.100000-3.600000 qty1 last"}),
              rec.all("ipoList 51", 2));
    EXPECT_EQ("2018-03-05 09:30:00", server.received("ipo_master").at(0).field("close_time"));

    server.setIpoIssues({});
    ASSERT_EQ(0, adapter->reqQryIPOList(&list, 52));
    EXPECT_EQ("ipoList 52 0  null last", rec.take("ipoList 52"));

    server.setIpoIssues({{"01234", "Odd", "12.0", {100}}, {"05678", "Odder", "1-2-3", {}}});
    ASSERT_EQ(0, adapter->reqQryIPOList(&list, 53));
    EXPECT_EQ((std::vector<std::string>{"ipoList 53 0  01234 0.000000-0.000000 qty1",
                                        "ipoList 53 0  05678 0.000000-0.000000 qty0 last"}),
              rec.all("ipoList 53", 2));

    server.refuse("ipo_master", "service closed");
    ASSERT_EQ(0, adapter->reqQryIPOList(&list, 54));
    EXPECT_EQ("ipoList 54 -1 service closed null last", rec.take("ipoList 54"));
    settle();
    EXPECT_EQ(1u, rec.count("ipoList 52"));
    EXPECT_EQ(1u, rec.count("ipoList 54"));
}

TEST_F(AdapterVozudAccountTest, RequestsPendingWhenTheLinkDropsGetOneFailureEach)
{
    loggedIn();
    server.setSilent(true);
    auto change = pwd("C1001", "pw-1001", "n");
    auto a = auth("C1001", "pw-1001");
    auto in = transfer(1, 1);
    auto list = zeroed<IPOListQryReq>();
    list.m_exchange = Exchange::HKEX;
    auto bal = zeroed<SettlementAccountQryReq>();
    setText(bal.m_accountID, "C1001");
    auto release = zeroed<ReleaseHoldOrderReq>();
    setText(release.m_accountID, "C1001");
    setText(release.m_orderSysRef, "O9");
    ASSERT_EQ(0, adapter->reqChangePassword(&change, 61));
    ASSERT_EQ(0, adapter->reqAuthenticate(&a, 62));
    ASSERT_EQ(0, adapter->reqFundTransfer(&in, 63));
    ASSERT_EQ(0, adapter->reqQryIPOList(&list, 64));
    ASSERT_EQ(0, adapter->reqSettlementAccount(&bal, 65));
    ASSERT_EQ(0, adapter->reqReleaseHoldOrder(&release, 66));
    ASSERT_TRUE(server.waitFor("order_action:ReleaseHold", 1));
    server.dropLink();
    const std::string why = "the link to the Vozud server was lost";
    EXPECT_EQ("chgPwd 61 -1 " + why + " null", rec.take("chgPwd 61"));
    EXPECT_EQ("auth 62 -1 " + why + " null", rec.take("auth 62"));
    EXPECT_EQ("transfer 63 -1 " + why + " null", rec.take("transfer 63"));
    EXPECT_EQ("ipoList 64 -1 " + why + " null last", rec.take("ipoList 64"));
    EXPECT_EQ("balance 65 -1 " + why + " |C1001:NA=0 last", rec.take("balance 65"));
    EXPECT_EQ("release 66 -1 " + why + " C1001/O9 last", rec.take("release 66"));
    EXPECT_EQ(0u, adapter->pendingCount());
    // Once back, nothing more arrives for them.
    server.setSilent(false);
    ASSERT_FALSE(rec.take("login").empty());
    ASSERT_TRUE(server.waitFor("os_order", 4));
    settle();
    for (const char* k : {"chgPwd 61", "auth 62", "transfer 63", "ipoList 64", "balance 65", "release 66"})
        EXPECT_EQ(1u, rec.count(k)) << k;
}

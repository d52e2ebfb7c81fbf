#include <QV/Base/Rpc/RpcProcessor.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace QV::Base::Rpc;

namespace {
CmdHandler counting(int* calls, int value)
{
    return [calls, value](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) {
        ++*calls;
        return BSON("v" << value);
    };
}
} // namespace

TEST(RpcProcessorTest, TableKeepsLatestHandlerPerExactName)
{
    RpcProcessor p;
    int first = 0;
    int second = 0;
    int other = 0;
    p.addCmd("cmd", counting(&first, 1));
    p.addCmd("cmd", counting(&second, 2));
    p.addCmd("CMD", counting(&other, 3));
    p.removeCmd("absent");
    // Without a connection the handler runs and nothing is sent.
    p.onCMD("cmd", BSONObj(), 1, nullptr);
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    EXPECT_EQ(0, other);
    p.removeCmd("cmd");
    p.onCMD("cmd", BSONObj(), 2, nullptr); // unknown now: answered with errno 2, here to nobody
    EXPECT_EQ(1, second);

    CmdTable table;
    table["x"] = counting(&other, 4);
    p.setCmdTable(table);
    p.onCMD("CMD", BSONObj(), 3, nullptr);
    p.onCMD("x", BSONObj(), 4, nullptr);
    EXPECT_EQ(1, other);
}

TEST(RpcProcessorTest, RaisingHandlersNeverEscape)
{
    RpcProcessor p;
    p.addCmd("doc", [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) -> BSONObj {
        throw BSON("errno" << 7 << "errmsg" << "x");
    });
    p.addCmd("std", [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) -> BSONObj {
        throw std::runtime_error("boom");
    });
    p.addCmd("int", [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) -> BSONObj {
        throw 42;
    });
    EXPECT_NO_THROW(p.onCMD("doc", BSONObj(), 1, nullptr));
    EXPECT_NO_THROW(p.onCMD("std", BSONObj(), 2, nullptr));
    EXPECT_NO_THROW(p.onCMD("int", BSONObj(), 3, nullptr));
}

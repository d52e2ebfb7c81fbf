#include "TapErrorText.h"

#include <algorithm>
#include <iterator>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

struct CodeText {
    int code;
    const char* text;
};

const CodeText kDisconnectReasons[] = {
    {0, "TAPIERROR_SUCCEED."},
    {1, "TAPIERROR_DISCONNECT_CLOSE_INIT, 主动断开."},
    {2, "TAPIERROR_DISCONNECT_CLOSE_PASS, 被动断开."},
    {3, "TAPIERROR_DISCONNECT_READ_ERROR, 读错误."},
    {4, "TAPIERROR_DISCONNECT_WRITE_ERROR, 写错误."},
    {5, "TAPIERROR_DISCONNECT_BUF_FULL, 缓冲区满."},
    {6, "TAPIERROR_DISCONNECT_IOCP_ERROR, 异步操作错误."},
    {7, "TAPIERROR_DISCONNECT_PARSE_ERROR, 解析数据错误."},
    {8, "TAPIERROR_DISCONNECT_CONNECT_TIMEOUT, 连接超时."},
    {9, "TAPIERROR_DISCONNECT_INIT_ERROR, 初始化失败."},
    {10, "TAPIERROR_DISCONNECT_HAS_CONNECTED, 已经连接."},
    {11, "TAPIERROR_DISCONNECT_HAS_EXIT, 工作线程已结束."},
    {12, "TAPIERROR_DISCONNECT_TRY_LATER, 操作正在进行，请稍后重试."},
};

// Sorted by code.
const CodeText kErrorCodes[] = {
    {0, "TAPIERROR_SUCCEED."},
    {60001, "TAPIERROR_ORDERINSERT_ACCOUNT,资金账号不存在."},
    {60002, "TAPIERROR_ORDERINSERT_ACCOUNT_STATE,资金账号状态不正确."},
    {60011, "TAPIERROR_ORDERINSERT_CONTRACT,下单无效的合约."},
    {60012, "TAPIERROR_ORDERINSERT_LME_NOTREADY,LME未准备就绪."},
    {60021, "TAPIERROR_ORDER_NOTRADE_ACCOUNT,资金账号禁止交易."},
    {60022, "TAPIERROR_ORDER_NOTRADE_COM_GROUP,品种组禁止交易."},
    {60023, "TAPIERROR_ORDER_NOTRADE_ACC_CONTRACT,资金账号合约禁止交易."},
    {60024, "TAPIERROR_ORDER_NOTRADE_SYSTEM,系统禁止交易."},
    {60025, "TAPIERROR_ORDER_CLOSE_ACCOUNT,资金账号只可平仓."},
    {60026, "TAPIERROR_ORDER_CLOSE_ACC_CONTRACT,资金账号合约只可平仓."},
    {60027, "TAPIERROR_ORDER_CLOSE_SYSTEM,系统只可平仓."},
    {60028, "TAPIERROR_ORDER_CLOSE_DAYS,只可平仓提前天数限制只可平仓."},
    {60029, "TAPIERROR_ORDER_NOTRADE_RISK,风险信息禁止交易."},
    {60030, "TAPIERROR_ORDER_CLOSE_RISK,风险信息只可平仓."},
    {60031, "TAPIERROR_ORDERINSERT_POSITIONMAX,持仓量超过最大限制."},
    {60032, "TAPIERROR_ORDERINSERT_ONCEMAX,下单超过单笔最大量."},
    {60033, "TAPIERROR_ORDERINSERT_TRADEROUTE,下单路由错误."},
    {60041, "TAPIERROR_UPPERCHANNEL_NOT_LOGIN,未登录网关."},
    {60051, "TAPIERROR_ORDERINSERT_NOTENOUGHFUND,下单资金不足."},
    {60052, "TAPIERROR_ORDERINSERT_FEE,手续费参数错误."},
    {60053, "TAPIERROR_ORDERINSERT_MARGIN,保证金参数错误."},
    {60054, "TAPIERROR_ORDERINSERT_BASENOFUND,总基币资金不足."},
    {60055, "TAPIERROR_ORDERINSERT_MARGINAMOUNT,超过保证金额度."},
    {60056, "TAPIERROR_ORDERINSERT_OPENRATIO,总基币超过开仓比例限制."},
    {60057, "TAPIERROR_ORDERINSERT_GROUP_OPENRATIO,独立币种组超过开仓比例限制."},
    {60058, "TAPIERROR_ORDERINSERT_RISKARRAY,风险阵列参数错误."},
    {60061, "TAPIERROR_ORDERDELETE_NOT_SYSNO,撤单无此系统号."},
    {60062, "TAPIERROR_ORDERDELETE_NOT_STATE,此状态不允许撤单."},
    {60063, "TAPIERROR_ORDERDELETE_NO_INPUT,录单不允许撤单."},
    {60071, "TAPIERROR_ORDERMODIFY_NOT_STATE,此状态不允许改单."},
    {60072, "TAPIERROR_ORDERMODIFY_BACK_INPUT,人工单不允许改单."},
    {60073, "TAPIERROR_ORDERMODIFY_RISK_ORDER,风险报单不允许改单."},
    {60074, "TAPIERROR_ORDERMODIFY_ERROR_QTY,成交量大于改单量."},
    {60081, "TAPIERROR_ORDERINPUT_CANNOTMOVE,埋单不允许转移."},
    {60091, "TAPIERROR_ORDERINPUT_REPEAT,录单重复."},
    {60101, "TAPIERROR_CONTRACT_QUOTE,合约行情价格修改失败."},
    {60111, "TAPIERROR_UPPER_ONCEMAX,下单超过上手单笔最大量."},
    {60112, "TAPIERROR_UPPER_POSITIONMAX,下单超过上手最大持仓量."},
    {60121, "TAPIERROR_ORDERINSERT_CLOSEMODE,开平方式错误."},
    {60122, "TAPIERROR_CLOSE_ORDER,委托平仓持仓不足."},
    {60123, "TAPIERROR_CLOSE_MATCH,成交平仓失败."},
    {60131, "TAPIERROR_MOD_DEL_NO_ORDER,未找到本地委托."},
    {60132, "TAPIERROR_MOD_DEL_GATEWAY_DISCON,与网关断开连接."},
    {60141, "TAPIERROR_MATCHINPUT_REPEAT,录成交重复."},
    {60142, "TAPIERROR_MATCHINPUT_NO_ORDER,录成交未找到对应委托."},
    {60143, "TAPIERROR_MATCHINPUT_NO_CONTRACT,录成交合约不存在."},
    {60144, "TAPIERROR_MATCHINPUT_PARM_ERROR,录成交参数错误."},
    {60145, "TAPIERROR_MATCHINPUT_OSTATE_ERROR,录成交委托状态错误."},
    {60151, "TAPIERROR_MATCHREMOVE_NO_MATCH,成交删除未找到成交."},
    {60152, "TAPIERROR_MATCHREMOVE_STATE_ERROR,此状态成交不可删."},
    {60161, "TAPIERROR_ORDERINPUT_STATE_ERROR,不允许录入此状态订单."},
    {60162, "TAPIERROR_ORDERINPUT_MOD_ERROR,错误的修改订单请求."},
    {60163, "TAPIERROR_ORDERREMOVE_ERROR,订单不可删，存在对应成交."},
    {60164, "TAPIERROR_ORDERINPUT_MOD_STATE_ERROR,不合法的委托状态."},
    {60165, "TAPIERROR_ORDEREXCHANGE_STATE_ERROR,此状态不允许订单转移."},
    {60171, "TAPIERROR_ORDERMARKET_DELETE_NOTFOUND,未找到做市撤单的订单."},
    {60172, "TAPIERROR_ORDERMARKET_DEL_ACCOUNT_NE,做市撤单客户不一致."},
    {60173, "TAPIERROR_ORDERMARKET_DEL_COMMODITY_NE,做市撤单品种不一致."},
    {60174, "TAPIERROR_ORDERMARKET_DEL_CONTRACT_NE,做市撤单合约不一致."},
    {60175, "TAPIERROR_ORDERMARKET_DEL_SIDE_EQ,做市撤单买卖方向相同."},
    {60176, "TAPIERROR_ORDERMARKET_DEL_SIDE_ERROR,做市撤单买卖方向错误."},
};

template <std::size_t N>
std::string lookup(const CodeText (&table)[N], int code)
{
    const auto it = std::lower_bound(std::begin(table), std::end(table), code,
                                     [](const CodeText& entry, int value) { return entry.code < value; });
    if (it != std::end(table) && it->code == code) return it->text;
    return "Unknown_code";
}

} // namespace

std::string disconnect_reason_text(int reasonCode) { return lookup(kDisconnectReasons, reasonCode); }
std::string tap_error_text(int errorCode) { return lookup(kErrorCodes, errorCode); }

} // namespace Adapter
} // namespace Base
} // namespace QV

// Received agent bodies: the prefix and document checks, then every record reader the id
// could lead to and their text forms.
#include <QV/Monitor/AgentProtocol.h>

#include <cstddef>
#include <cstdint>

using namespace QV::Monitor;

template <typename Record>
static void readAs(const AgentBody& body)
{
    Record record;
    (void)decodeRecord(body.root, record);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)agentMsgName(peekAgentMsgId(data, size));
    AgentBody body;
    if (!splitAgentBody(data, size, body)) return 0;
    ConnectedData connected;
    if (decodeRecord(body.root, connected)) (void)toText(connected);
    CmdReq cmd;
    if (decodeRecord(body.root, cmd)) (void)toText(cmd);
    ExecCmdReq exec;
    if (decodeRecord(body.root, exec)) (void)toText(exec);
    readAs<GetCmdRsp>(body);
    readAs<ExecCmdRsp>(body);
    readAs<GetLibCacheRsp>(body);
    readAs<LibCustomData>(body);
    return 0;
}

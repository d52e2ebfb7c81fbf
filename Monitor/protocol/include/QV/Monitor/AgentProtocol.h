#pragma once

#include <qvbson/bson.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The messages between a monitored library and its monitoring agent. Each message is one
// framework package (QuickLZ) whose body is: message id (int32, little-endian), body length
// (int32: 8 + document), then one BSON document whose only element "root" holds the record.
// Integers are int32, texts BinData of subtype 0, lists and maps embedded documents that
// start with their "len".
namespace QV {
namespace Monitor {

enum AgentMsgId : std::int32_t {
    NA = 0,
    LIB_CUSTOM_DATA = 4001,
    SYSTEM_DATA = 4002,
    CPU_DATA = 4003,
    MEMORY_DATA = 4004,
    NET_ADAPTER_DATA = 4005,
    DISK_DATA = 4006,
    CONNECTED_DATA = 4101,
    DISCONNECTED_DATA = 4102,
    FLUSH_AGENT_REQ = 4103,
    FLUSH_AGENT_RSP = 4104,
    GET_CMD_REQ = 4105,
    GET_CMD_RSP = 4116,
    EXEC_CMD_REQ = 4107,
    EXEC_CMD_RSP = 4108,
    GET_LIB_CACHE_REQ = 4109,
    GET_LIB_CACHE_RSP = 4110,
};

// The name of a message id for log lines; "" for an id not in the table.
const char* agentMsgName(std::int32_t msgId);

constexpr std::size_t kAgentBodyPrefix = 8;

struct LibInfo {
    std::int32_t m_type = 0;
    std::int32_t m_majorVersion = 0;
    std::int32_t m_minorVersion = 0;
    std::int32_t m_linkType = 0;
    std::string m_machineId;
    std::string m_belongId;
    std::string m_libId;
    std::string m_alias;
    std::int32_t m_pid = 0;
    std::string m_pname;
    std::string m_path;
};

struct ConnectedData {
    LibInfo m_info;
    std::vector<std::string> m_paths;
};

// GET_CMD_REQ and GET_LIB_CACHE_REQ.
struct CmdReq {
    LibInfo m_libInfo;
    std::int32_t m_requestId = 0;
    std::vector<std::string> m_paths;
};

struct ExecCmdReq {
    LibInfo m_libInfo;
    std::int32_t m_requestId = 0;
    std::string m_cmd;
    std::vector<std::string> m_paths;
};

struct GetCmdRsp {
    LibInfo m_libInfo;
    std::int32_t m_requestId = 0;
    std::int32_t m_localDate = 0;
    std::int32_t m_localTime = 0;
    std::int32_t m_errCode = 0;
    std::vector<std::string> m_rspData;
};

struct ExecCmdRsp {
    LibInfo m_libInfo;
    std::int32_t m_requestId = 0;
    std::string m_cmd;
    std::int32_t m_localDate = 0;
    std::int32_t m_localTime = 0;
    std::int32_t m_errCode = 0;
    std::string m_rspData;
};

struct GetLibCacheRsp {
    LibInfo m_libInfo;
    std::int32_t m_requestId = 0;
    std::int32_t m_localDate = 0;
    std::int32_t m_localTime = 0;
    std::int32_t m_errCode = 0;
    std::map<std::string, std::string> m_cache;
};

struct LibCustomData {
    LibInfo m_info;
    std::int32_t m_localDate = 0;
    std::int32_t m_localTime = 0;
    // The bytes of a separate BSON document: one string element per reported pair.
    std::string m_bsonData;
};

// Whole message bodies, prefix included.
std::string encodeMessage(const ConnectedData& record);
std::string encodeMessage(const CmdReq& record, std::int32_t msgId);
std::string encodeMessage(const ExecCmdReq& record);
std::string encodeMessage(const GetCmdRsp& record);
std::string encodeMessage(const ExecCmdRsp& record);
std::string encodeMessage(const GetLibCacheRsp& record);
std::string encodeMessage(const LibCustomData& record);

// A received body split into its id and the record under "root". The length field must
// equal the body's size, and the document must fill the rest exactly and be valid BSON with
// an embedded document "root"; why says what was wrong otherwise.
struct AgentBody {
    std::int32_t msgId = 0;
    bson::BSONObj root;
};
bool splitAgentBody(const void* body, std::size_t len, AgentBody& out, std::string* why = nullptr);
// Only the id, for bodies of at least four bytes; NA otherwise.
std::int32_t peekAgentMsgId(const void* body, std::size_t len);

// Record readers: false when a field is missing or has another type (out is then partial).
bool decodeRecord(const bson::BSONObj& root, LibInfo& out);
bool decodeRecord(const bson::BSONObj& root, ConnectedData& out);
bool decodeRecord(const bson::BSONObj& root, CmdReq& out);
bool decodeRecord(const bson::BSONObj& root, ExecCmdReq& out);
bool decodeRecord(const bson::BSONObj& root, GetCmdRsp& out);
bool decodeRecord(const bson::BSONObj& root, ExecCmdRsp& out);
bool decodeRecord(const bson::BSONObj& root, GetLibCacheRsp& out);
bool decodeRecord(const bson::BSONObj& root, LibCustomData& out);

// Text forms for log lines.
std::string toText(const LibInfo& info);
std::string toText(const std::vector<std::string>& list);
std::string toText(const ConnectedData& record);
std::string toText(const CmdReq& record);
std::string toText(const ExecCmdReq& record);

// The data document of LIB_CUSTOM_DATA: one string element per pair, in key order. False when
// a key cannot be an element name (it holds a zero byte).
bool buildCustomDocument(const std::map<std::string, std::string>& data, std::string& out);

// Now in Beijing time: yyyymmdd and hhmmssmmm.
void agentLocalDateTime(std::int32_t& date, std::int32_t& time);

} // namespace Monitor
} // namespace QV

#include <QV/Monitor/AgentProtocol.h>

#include <QV/Base/Common/UTC.h>

#include <cstring>

namespace QV {
namespace Monitor {

namespace {

void putInt32(std::string& out, std::int32_t v)
{
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    const char bytes[4] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
                           static_cast<char>((u >> 16) & 0xff), static_cast<char>((u >> 24) & 0xff)};
    out.append(bytes, 4);
}

std::int32_t getInt32(const unsigned char* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

void appendText(bson::BSONObjBuilder& b, const std::string& name, const std::string& text)
{
    b.appendBinData(name, static_cast<int>(text.size()), bson::BinDataGeneral, text.data());
}

bson::BSONObj listDocument(const std::vector<std::string>& items)
{
    bson::BSONObjBuilder b;
    b.append("len", static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) appendText(b, std::to_string(i), items[i]);
    return b.obj();
}

bson::BSONObj mapDocument(const std::map<std::string, std::string>& pairs)
{
    bson::BSONObjBuilder b;
    b.append("len", static_cast<int>(pairs.size()));
    std::size_t i = 0;
    for (const auto& kv : pairs) {
        appendText(b, "k_" + std::to_string(i), kv.first);
        appendText(b, "v_" + std::to_string(i), kv.second);
        ++i;
    }
    return b.obj();
}

bson::BSONObj libInfoDocument(const LibInfo& info)
{
    bson::BSONObjBuilder b;
    b.append("m_type", info.m_type);
    b.append("m_majorVersion", info.m_majorVersion);
    b.append("m_minorVersion", info.m_minorVersion);
    b.append("m_linkType", info.m_linkType);
    appendText(b, "m_machineId", info.m_machineId);
    appendText(b, "m_belongId", info.m_belongId);
    appendText(b, "m_libId", info.m_libId);
    appendText(b, "m_alias", info.m_alias);
    b.append("m_pid", info.m_pid);
    appendText(b, "m_pname", info.m_pname);
    appendText(b, "m_path", info.m_path);
    return b.obj();
}

std::string wrap(std::int32_t msgId, const bson::BSONObj& record)
{
    bson::BSONObjBuilder top;
    top.append("root", record);
    const bson::BSONObj doc = top.obj();
    std::string body;
    body.reserve(kAgentBodyPrefix + static_cast<std::size_t>(doc.objsize()));
    putInt32(body, msgId);
    putInt32(body, static_cast<std::int32_t>(kAgentBodyPrefix) + doc.objsize());
    body.append(doc.objdata(), static_cast<std::size_t>(doc.objsize()));
    return body;
}

bool readInt(const bson::BSONObj& doc, const char* name, std::int32_t& out)
{
    const bson::BSONElement e = doc.getField(name);
    if (e.type() != bson::NumberInt) return false;
    out = e.Int();
    return true;
}

bool readText(const bson::BSONObj& doc, const std::string& name, std::string& out)
{
    const bson::BSONElement e = doc.getField(name);
    if (e.type() != bson::BinData) return false;
    int len = 0;
    const char* data = e.binData(len);
    out.assign(data ? data : "", data ? static_cast<std::size_t>(len) : 0);
    return true;
}

bool readDoc(const bson::BSONObj& doc, const char* name, bson::BSONObj& out)
{
    const bson::BSONElement e = doc.getField(name);
    if (e.type() != bson::Object) return false;
    out = e.embeddedObject();
    return true;
}

bool readList(const bson::BSONObj& doc, const char* name, std::vector<std::string>& out)
{
    bson::BSONObj list;
    std::int32_t n = 0;
    if (!readDoc(doc, name, list) || !readInt(list, "len", n) || n < 0) return false;
    out.clear();
    // Every item must be present, so a large "len" fails at its first missing item.
    for (std::int32_t i = 0; i < n; ++i) {
        std::string item;
        if (!readText(list, std::to_string(i), item)) return false;
        out.push_back(std::move(item));
    }
    return true;
}

bool readMap(const bson::BSONObj& doc, const char* name, std::map<std::string, std::string>& out)
{
    bson::BSONObj map;
    std::int32_t n = 0;
    if (!readDoc(doc, name, map) || !readInt(map, "len", n) || n < 0) return false;
    out.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        std::string k, v;
        if (!readText(map, "k_" + std::to_string(i), k) || !readText(map, "v_" + std::to_string(i), v)) return false;
        out[k] = v;
    }
    return true;
}

bool readLibInfo(const bson::BSONObj& doc, const char* name, LibInfo& out)
{
    bson::BSONObj info;
    return readDoc(doc, name, info) && decodeRecord(info, out);
}

// BSON readers raise on malformed bytes; the documents here were checked on arrival, but a
// reader must still never let an exception out.
template <typename F>
bool guarded(F&& f)
{
    try {
        return f();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

const char* agentMsgName(std::int32_t msgId)
{
    switch (msgId) {
    case NA: return "NA";
    case LIB_CUSTOM_DATA: return "LIB_CUSTOM_DATA";
    case SYSTEM_DATA: return "SYSTEM_DATA";
    case CPU_DATA: return "CPU_DATA";
    case MEMORY_DATA: return "MEMORY_DATA";
    case NET_ADAPTER_DATA: return "NET_ADAPTER_DATA";
    case DISK_DATA: return "DISK_DATA";
    case CONNECTED_DATA: return "CONNECTED_DATA";
    case DISCONNECTED_DATA: return "DISCONNECTED_DATA";
    case FLUSH_AGENT_REQ: return "FLUSH_AGENT_REQ";
    case FLUSH_AGENT_RSP: return "FLUSH_AGENT_RSP";
    case GET_CMD_REQ: return "GET_CMD_REQ";
    case GET_CMD_RSP: return "GET_CMD_RSP";
    case EXEC_CMD_REQ: return "EXEC_CMD_REQ";
    case EXEC_CMD_RSP: return "EXEC_CMD_RSP";
    case GET_LIB_CACHE_REQ: return "GET_LIB_CACHE_REQ";
    case GET_LIB_CACHE_RSP: return "GET_LIB_CACHE_RSP";
    default: return "";
    }
}

std::string encodeMessage(const ConnectedData& r)
{
    bson::BSONObjBuilder b;
    b.append("m_info", libInfoDocument(r.m_info));
    b.append("m_paths", listDocument(r.m_paths));
    return wrap(CONNECTED_DATA, b.obj());
}

std::string encodeMessage(const CmdReq& r, std::int32_t msgId)
{
    bson::BSONObjBuilder b;
    b.append("m_libInfo", libInfoDocument(r.m_libInfo));
    b.append("m_requestId", r.m_requestId);
    b.append("m_paths", listDocument(r.m_paths));
    return wrap(msgId, b.obj());
}

std::string encodeMessage(const ExecCmdReq& r)
{
    bson::BSONObjBuilder b;
    b.append("m_libInfo", libInfoDocument(r.m_libInfo));
    b.append("m_requestId", r.m_requestId);
    appendText(b, "m_cmd", r.m_cmd);
    b.append("m_paths", listDocument(r.m_paths));
    return wrap(EXEC_CMD_REQ, b.obj());
}

std::string encodeMessage(const GetCmdRsp& r)
{
    bson::BSONObjBuilder b;
    b.append("m_libInfo", libInfoDocument(r.m_libInfo));
    b.append("m_requestId", r.m_requestId);
    b.append("m_localDate", r.m_localDate);
    b.append("m_localTime", r.m_localTime);
    b.append("m_errCode", r.m_errCode);
    b.append("m_rspData", listDocument(r.m_rspData));
    return wrap(GET_CMD_RSP, b.obj());
}

std::string encodeMessage(const ExecCmdRsp& r)
{
    bson::BSONObjBuilder b;
    b.append("m_libInfo", libInfoDocument(r.m_libInfo));
    b.append("m_requestId", r.m_requestId);
    appendText(b, "m_cmd", r.m_cmd);
    b.append("m_localDate", r.m_localDate);
    b.append("m_localTime", r.m_localTime);
    b.append("m_errCode", r.m_errCode);
    appendText(b, "m_rspData", r.m_rspData);
    return wrap(EXEC_CMD_RSP, b.obj());
}

std::string encodeMessage(const GetLibCacheRsp& r)
{
    bson::BSONObjBuilder b;
    b.append("m_libInfo", libInfoDocument(r.m_libInfo));
    b.append("m_requestId", r.m_requestId);
    b.append("m_localDate", r.m_localDate);
    b.append("m_localTime", r.m_localTime);
    b.append("m_errCode", r.m_errCode);
    b.append("m_cache", mapDocument(r.m_cache));
    return wrap(GET_LIB_CACHE_RSP, b.obj());
}

std::string encodeMessage(const LibCustomData& r)
{
    bson::BSONObjBuilder b;
    b.append("m_info", libInfoDocument(r.m_info));
    b.append("m_localDate", r.m_localDate);
    b.append("m_localTime", r.m_localTime);
    appendText(b, "m_bsonData", r.m_bsonData);
    return wrap(LIB_CUSTOM_DATA, b.obj());
}

std::int32_t peekAgentMsgId(const void* body, std::size_t len)
{
    if (!body || len < 4) return NA;
    return getInt32(static_cast<const unsigned char*>(body));
}

bool splitAgentBody(const void* body, std::size_t len, AgentBody& out, std::string* why)
{
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (!body || len < kAgentBodyPrefix) return fail("body shorter than its prefix");
    const auto* p = static_cast<const unsigned char*>(body);
    const std::int32_t bodyLen = getInt32(p + 4);
    if (bodyLen < 0 || static_cast<std::size_t>(bodyLen) != len) return fail("length field does not match the body");
    std::size_t docLen = 0;
    std::string reason;
    if (!bson::BSONObj::validate(p + kAgentBodyPrefix, len - kAgentBodyPrefix, &docLen, &reason))
        return fail("document is not valid BSON");
    if (docLen != len - kAgentBodyPrefix) return fail("document does not fill the body");
    return guarded([&] {
        const bson::BSONObj doc = bson::BSONObj::fromBuffer(p + kAgentBodyPrefix, docLen).getOwned();
        const bson::BSONElement root = doc.getField("root");
        if (root.type() != bson::Object) return fail("no embedded document \"root\"");
        out.msgId = getInt32(p);
        out.root = root.embeddedObject();
        return true;
    });
}

bool decodeRecord(const bson::BSONObj& d, LibInfo& o)
{
    return guarded([&] {
        return readInt(d, "m_type", o.m_type) && readInt(d, "m_majorVersion", o.m_majorVersion) &&
               readInt(d, "m_minorVersion", o.m_minorVersion) && readInt(d, "m_linkType", o.m_linkType) &&
               readText(d, "m_machineId", o.m_machineId) && readText(d, "m_belongId", o.m_belongId) &&
               readText(d, "m_libId", o.m_libId) && readText(d, "m_alias", o.m_alias) &&
               readInt(d, "m_pid", o.m_pid) && readText(d, "m_pname", o.m_pname) && readText(d, "m_path", o.m_path);
    });
}

bool decodeRecord(const bson::BSONObj& d, ConnectedData& o)
{
    return guarded([&] { return readLibInfo(d, "m_info", o.m_info) && readList(d, "m_paths", o.m_paths); });
}

bool decodeRecord(const bson::BSONObj& d, CmdReq& o)
{
    return guarded([&] {
        return readLibInfo(d, "m_libInfo", o.m_libInfo) && readInt(d, "m_requestId", o.m_requestId) &&
               readList(d, "m_paths", o.m_paths);
    });
}

bool decodeRecord(const bson::BSONObj& d, ExecCmdReq& o)
{
    return guarded([&] {
        return readLibInfo(d, "m_libInfo", o.m_libInfo) && readInt(d, "m_requestId", o.m_requestId) &&
               readText(d, "m_cmd", o.m_cmd) && readList(d, "m_paths", o.m_paths);
    });
}

bool decodeRecord(const bson::BSONObj& d, GetCmdRsp& o)
{
    return guarded([&] {
        return readLibInfo(d, "m_libInfo", o.m_libInfo) && readInt(d, "m_requestId", o.m_requestId) &&
               readInt(d, "m_localDate", o.m_localDate) && readInt(d, "m_localTime", o.m_localTime) &&
               readInt(d, "m_errCode", o.m_errCode) && readList(d, "m_rspData", o.m_rspData);
    });
}

bool decodeRecord(const bson::BSONObj& d, ExecCmdRsp& o)
{
    return guarded([&] {
        return readLibInfo(d, "m_libInfo", o.m_libInfo) && readInt(d, "m_requestId", o.m_requestId) &&
               readText(d, "m_cmd", o.m_cmd) && readInt(d, "m_localDate", o.m_localDate) &&
               readInt(d, "m_localTime", o.m_localTime) && readInt(d, "m_errCode", o.m_errCode) &&
               readText(d, "m_rspData", o.m_rspData);
    });
}

bool decodeRecord(const bson::BSONObj& d, GetLibCacheRsp& o)
{
    return guarded([&] {
        return readLibInfo(d, "m_libInfo", o.m_libInfo) && readInt(d, "m_requestId", o.m_requestId) &&
               readInt(d, "m_localDate", o.m_localDate) && readInt(d, "m_localTime", o.m_localTime) &&
               readInt(d, "m_errCode", o.m_errCode) && readMap(d, "m_cache", o.m_cache);
    });
}

bool decodeRecord(const bson::BSONObj& d, LibCustomData& o)
{
    return guarded([&] {
        return readLibInfo(d, "m_info", o.m_info) && readInt(d, "m_localDate", o.m_localDate) &&
               readInt(d, "m_localTime", o.m_localTime) && readText(d, "m_bsonData", o.m_bsonData);
    });
}

std::string toText(const LibInfo& i)
{
    std::string s;
    s += "m_type:" + std::to_string(i.m_type);
    s += ", m_majorVersion:" + std::to_string(i.m_majorVersion);
    s += ", m_minorVersion:" + std::to_string(i.m_minorVersion);
    s += ", m_linkType:" + std::to_string(i.m_linkType);
    s += ", m_machineId:" + i.m_machineId;
    s += ", m_belongId:" + i.m_belongId;
    s += ", m_libId:" + i.m_libId;
    s += ", m_alias:" + i.m_alias;
    s += ", m_pid:" + std::to_string(i.m_pid);
    s += ", m_pname:" + i.m_pname;
    s += ", m_path:" + i.m_path;
    return s;
}

std::string toText(const std::vector<std::string>& list)
{
    std::string s = "list:[";
    for (const auto& item : list) s += item + ",";
    return s + "]";
}

std::string toText(const ConnectedData& r)
{
    return toText(r.m_info) + "," + toText(r.m_paths) + ",";
}

std::string toText(const CmdReq& r)
{
    return toText(r.m_libInfo) + "," + std::to_string(r.m_requestId) + "," + toText(r.m_paths) + ",";
}

std::string toText(const ExecCmdReq& r)
{
    return toText(r.m_libInfo) + "," + std::to_string(r.m_requestId) + "," + r.m_cmd + "," + toText(r.m_paths) + ",";
}

bool buildCustomDocument(const std::map<std::string, std::string>& data, std::string& out)
{
    bson::BSONObjBuilder b;
    for (const auto& kv : data) {
        if (kv.first.find('\0') != std::string::npos) return false;
        b.append(kv.first, kv.second);
    }
    const bson::BSONObj doc = b.obj();
    out.assign(doc.objdata(), static_cast<std::size_t>(doc.objsize()));
    return true;
}

void agentLocalDateTime(std::int32_t& date, std::int32_t& time)
{
    const std::int64_t stamp = Base::Common::UTC().toBeiJing2(); // yyyymmddhhmmssmmm
    date = static_cast<std::int32_t>(stamp / 1000000000LL);
    time = static_cast<std::int32_t>(stamp % 1000000000LL);
}

} // namespace Monitor
} // namespace QV

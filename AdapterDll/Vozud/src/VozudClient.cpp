#include "VozudText.h"
#include "VozudClient.h"

#include "AdapterVozud_Trade.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <sstream>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;
using vozud::splitTrimmed;
using vozud::digits;

namespace {

// Text and attribute values as the server's XML reader expects them: the five special
// characters and every control character as references, so a value never ends its element
// or attribute early and a quote or apostrophe reads back as itself.
void appendEscaped(std::string& out, const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 0x20) {
                out += "&#x";
                out += hex[c >> 4];
                out += hex[c & 0xf];
                out += ';';
            } else {
                out += ch;
            }
        }
    }
}
} // namespace

VozudClient::VozudClient(const boost::shared_ptr<Rpc::RpcEngine>& engine, const std::string& addresses,
                         AdapterVozud_Trade* owner)
    : Rpc::TcpClientRaw(engine->netIO(), addresses), m_owner(owner)
{
}

VozudClient::~VozudClient() = default;

int VozudClient::start()
{
    return Rpc::TcpClientRaw::start();
}

void VozudClient::onConnected()
{
    Rpc::TcpClientRaw::onConnected();
    // Bytes of an earlier connection belong to no frame of this one.
    m_cutter.clear();
    m_owner->onRspFrontConnected("", "");
    QV_LOG_INFO(kLog, "--Vozud--onConnected");
}

void VozudClient::onDisconnected(const boost::system::error_code& ec)
{
    m_owner->onRspFrontDisconnected("", "", 0);
    Rpc::TcpClientRaw::onDisconnected(ec);
}

void VozudClient::onDataReceived(void* data, unsigned int length)
{
    m_cutter.append(data, length);
    const char* body = nullptr;
    int32_t n = 0;
    for (;;) {
        const VozudFrameCutter::Next next = m_cutter.next(body, n);
        if (next == VozudFrameCutter::Next::NeedMore) break;
        if (next == VozudFrameCutter::Next::Bad) {
            // A length that no frame has leaves the stream out of step: nothing after it can
            // be trusted, so the connection goes and a new one starts in step.
            QV_LOG_ERROR(kLog, "--Vozud--received a packet, len:%d; not a frame, dropping the connection",
                         m_cutter.badLength());
            m_cutter.clear();
            close();
            reportDisconnected(boost::asio::error::connection_aborted);
            return;
        }
        m_owner->onPackage(body, static_cast<unsigned int>(n));
    }
    m_cutter.compact();
}

void VozudClient::onSendingHeartbeat()
{
    std::string text;
    buildMessage("order_action:keep_alive", "1", {}, text);
    m_owner->sendData(text);
    QV_LOG_INFO(kLog, "--Vozud--onSendingHeartbeat");
}

void VozudClient::buildMessage(const std::string& type, const std::string& msgnum, const VozudFields& fields,
                               std::string& out)
{
    out.clear();
    out += "<message type=\"";
    appendEscaped(out, type);
    out += "\" msgnum=\"";
    appendEscaped(out, msgnum);
    if (fields.empty()) {
        out += "\" />\n";
        return;
    }
    out += "\">\n";
    for (const auto& f : fields) {
        out += "    <";
        out += f.first;
        out += '>';
        appendEscaped(out, f.second);
        out += "</";
        out += f.first;
        out += ">\n";
    }
    out += "</message>\n";
}

bool VozudClient::parse(const char* text, std::size_t length, pugi::xml_document& doc)
{
    const pugi::xml_parse_result r = doc.load_buffer(text, length, pugi::parse_default, pugi::encoding_utf8);
    if (r) return static_cast<bool>(doc.document_element());
    // A text that is not well-formed is not a message: what parsed before the fault (a root
    // with its type and a few fields) must not reach a handler as if it were the whole.
    doc.reset();
    return false;
}

bool VozudClient::getTypeAndMsgnum(const std::string& text, std::string& type, std::string& msgnum)
{
    pugi::xml_document doc;
    parse(text.data(), text.size(), doc);
    const pugi::xml_node root = doc.document_element();
    if (!root) return false;
    type = root.attribute("type").value();
    msgnum = root.attribute("msgnum").value();
    return true;
}

bool VozudClient::getChildText(const std::string& text, const char* name, std::string& out)
{
    if (!name) return false;
    pugi::xml_document doc;
    parse(text.data(), text.size(), doc);
    return childText(doc.document_element(), name, out);
}

bool VozudClient::childText(const pugi::xml_node& node, const char* name, std::string& out)
{
    if (!node || !name) return false;
    const pugi::xml_node child = node.child(name);
    if (!child) return false;
    const pugi::xml_node first = child.first_child();
    out = (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) ? toInternalText(first.value())
                                                                                  : std::string();
    return true;
}

std::string VozudClient::toInternalText(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace Adapter
} // namespace Base
} // namespace QV

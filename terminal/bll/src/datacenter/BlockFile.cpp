#include <SarvikBLL/datacenter/BlockFile.h>

#include <SarvikBLL/datacenter/InstrumentFile.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

std::int32_t blockLe32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
                                     static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24);
}

// iconv with "//IGNORE": what cannot be converted is left out.
std::string convert(const char* to, const char* from, const std::string& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t done = 0;
    while (true) {
        char* dst = &out[done];
        std::size_t dstLeft = out.size() - done;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (errno == EILSEQ && srcLeft > 0) {
            // glibc stops at an invalid input sequence even with //IGNORE: skip a byte.
            ++src;
            --srcLeft;
            continue;
        }
        break; // EINVAL: an incomplete sequence at the end is dropped
    }
    iconv_close(cd);
    out.resize(done);
    return out;
}

QList<QJsonValue> members(const QJsonValue& v)
{
    QList<QJsonValue> out;
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray()) out.append(e);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) out.append(it.value());
    }
    return out;
}

int exchangeOf(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) == d && d >= INT32_MIN && d <= INT32_MAX) return static_cast<int>(d);
        return 0;
    }
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

void fill(const QJsonObject& o, const std::shared_ptr<BlockItem>& block, const std::shared_ptr<BlockItem>& parent,
          bool english)
{
    block->m_BlockName = o.value(english ? QStringLiteral("m_BlockName_En") : QStringLiteral("m_BlockName"))
                             .toString()
                             .toUtf8()
                             .toStdString();
    block->m_Parent = parent;
    for (const QJsonValue& child : members(o.value(QStringLiteral("m_Childs")))) {
        auto item = std::make_shared<BlockItem>();
        fill(child.toObject(), item, block, english);
        block->m_Childs.push_back(item);
    }
    for (const QJsonValue& c : members(o.value(QStringLiteral("m_Contracts")))) {
        const QJsonObject contract = c.toObject();
        Market::Quote::InstrumentKey key;
        key.exchange = exchangeOf(contract.value(QStringLiteral("m_exchangeID")));
        const QByteArray code = contract.value(QStringLiteral("m_instrumentID")).toString().toUtf8();
        key.setCode(code.constData(), static_cast<std::size_t>(code.size()));
        block->m_Contracts.push_back(key);
    }
}

} // namespace

BlockFile::Result BlockFile::decode(const char* data, std::size_t size, std::string& json)
{
    json.clear();
    if (size < 8) return BadSize;
    const std::int64_t c = blockLe32(data);
    const std::int64_t u = blockLe32(data + 4);
    if (c < 0 || static_cast<std::uint64_t>(c) + 8 != size) return BadSize;
    if (c == 0 || u < 0 || u > InstrumentFile::kMaxInflatedBytes) return InflateFailed;
    const InstrumentFile::Result r =
        InstrumentFile::inflateExactly(data + 8, static_cast<std::size_t>(c), static_cast<std::size_t>(u), json);
    if (r == InstrumentFile::LengthMismatch) return LengthMismatch;
    if (r != InstrumentFile::Ok) return InflateFailed;
    const std::size_t zero = json.find('\0');
    if (zero != std::string::npos) json.resize(zero);
    return Ok;
}

std::string BlockFile::keepGbkEncodable(const std::string& utf8)
{
    return convert("UTF-8", "GBK", convert("GBK//IGNORE", "UTF-8", utf8));
}

std::shared_ptr<BlockItem> BlockFile::parse(const std::string& json, bool english)
{
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), static_cast<int>(json.size())), &error);
    if (error.error != QJsonParseError::NoError) return nullptr;
    auto root = std::make_shared<BlockItem>();
    if (doc.isObject()) fill(doc.object(), root, nullptr, english);
    return root;
}

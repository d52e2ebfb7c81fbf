#include <QV/Base/Rpc/SendBsonData.h>

#include <QV/Base/Rpc/NetConnection.h>

#include <qvbson/bson.h>

namespace QV {
namespace Base {
namespace Rpc {

bool sendBsonData(const bson::BSONObj& doc, std::int64_t seq, const boost::shared_ptr<NetConnection>& conn, int type,
                  Common::COMPRESS_TYPE compress)
{
    if (!conn) return false;
    const NetPackageHeader header(static_cast<std::uint8_t>(type), static_cast<std::uint32_t>(seq),
                                  static_cast<std::uint8_t>(compress));
    return conn->sendPackage(header, doc.objdata(), doc.objsize());
}

} // namespace Rpc
} // namespace Base
} // namespace QV

#pragma once

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/Export.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace bson {
class BSONObj;
}

namespace QV {
namespace Base {
namespace Rpc {

class NetConnection;

// Sends one BSON document as one package: id = the low 32 bits of seq, the given type and
// compression. False for an empty connection reference, otherwise what the connection's
// sendPackage returns. Any thread.
QV_RPC_API bool sendBsonData(const bson::BSONObj& doc, std::int64_t seq, const boost::shared_ptr<NetConnection>& conn,
                             int type, Common::COMPRESS_TYPE compress);

} // namespace Rpc
} // namespace Base
} // namespace QV

#include <QV/Base/Common/App.h>

namespace QV {
namespace Base {
namespace Common {

App::~App() = default;
bool App::start() { return true; }
bool App::stop() { return true; }

} // namespace Common
} // namespace Base
} // namespace QV

#pragma once

#include <QV/Base/Common/Export.h>

namespace QV {
namespace Base {
namespace Common {

// The application object of a framework host process; hosts derive their own.
class QV_COMMON_API App {
public:
    App() = default;
    App(const App&) {}
    App& operator=(const App&) { return *this; }
    virtual ~App();
    virtual bool start();
    virtual bool stop();
};

} // namespace Common
} // namespace Base
} // namespace QV

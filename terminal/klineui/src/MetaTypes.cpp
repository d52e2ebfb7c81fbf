#include <KLineViewKit/ChartData.h>
#include <KLineViewKit/TimerSeriesPatch.h>

namespace {

// Registered at library load so that queued connections can carry the signal arguments.
const int registered = [] {
    qRegisterMetaType<ThreadDrawCompalteArge>("ThreadDrawCompalteArge");
    qRegisterMetaType<TimerThumbArg>("TimerThumbArg");
    qRegisterMetaType<TimerSeriesPatch>("TimerSeriesPatch");
    qRegisterMetaType<TargetDataTooltipArg>("TargetDataTooltipArg");
    qRegisterMetaType<InformationNewsData>("InformationNewsData");
    qRegisterMetaType<QList<InformationNewsData>>("QList<InformationNewsData>");
    return 1;
}();

} // namespace

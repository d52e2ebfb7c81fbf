#include <SarvikChartLib/AppSprit.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

// Read by the leak checker of sanitizer builds: fontconfig keeps its caches until exit, and
// the offscreen test platform keeps the platform windows of tool windows it has shown.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:QPlatformWindow::QPlatformWindow\n";
}

namespace {

// One AppSprit for the whole program (the focus filter only reports to an AppSprit), with the
// Chinese texts of the widgets loaded.
class ChartLibEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "SarvikChartLib_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = new AppSprit(argc, argv);
        LTranslater::loadFile(QStringLiteral(QV_TEST_DATA_DIR "/texts_zh.ini"));
    }

private:
    static inline AppSprit* app = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ChartLibEnvironment);

} // namespace

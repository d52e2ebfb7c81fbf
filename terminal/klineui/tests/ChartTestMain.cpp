#include <gtest/gtest.h>

#include <QApplication>

// Read by the leak checker of sanitizer builds: fontconfig keeps its caches until exit, and
// the offscreen test platform keeps the platform window of a tool window it has shown.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:QPlatformWindow::QPlatformWindow\n";
}

namespace {

// One QApplication for the whole test program, created before the first test runs.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "KLineViewKit_tests";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: the offscreen platform does not free its screen
        // when the application goes, which the leak checker would report.
        if (!QApplication::instance()) app = new QApplication(argc, argv);
    }

private:
    static inline QApplication* app = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

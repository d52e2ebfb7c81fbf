#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>

// Read by the leak checker of sanitizer builds: fontconfig keeps its caches until exit, and
// the offscreen platform keeps its screen and the platform windows of shown top levels.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:QPlatformWindow::QPlatformWindow\n";
}

namespace {

// One QApplication for the whole program, and the terminal's English texts.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "SarvikSignalStock_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app = new QApplication(argc, argv);
        LTranslater::lg = LTranslater::English;
        LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    }

private:
    static inline QApplication* app = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

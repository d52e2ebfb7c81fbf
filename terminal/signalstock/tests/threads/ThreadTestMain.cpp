// The thread suites' own program: small enough to build and run under ThreadSanitizer.
#include <QV/Testing/WidgetTestMain.h>

QV_WIDGET_TEST_MAIN("SarvikSignalStock_thread_tests", "signalstock-threads", QV_LANGUAGE_DIR "/English.ini")

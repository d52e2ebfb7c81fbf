// One QApplication for the whole program and the terminal's English texts.
#include <QV/Testing/WidgetTestMain.h>

QV_WIDGET_TEST_MAIN("SarvikSignalStock_tests", "signalstock", QV_LANGUAGE_DIR "/English.ini")

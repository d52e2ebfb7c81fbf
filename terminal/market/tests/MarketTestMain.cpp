// One QApplication for the whole program and the terminal's English texts.
#include <QV/Testing/WidgetTestMain.h>

QV_WIDGET_TEST_MAIN("SarvikMarket_tests", "market", QV_LANGUAGE_DIR "/English.ini")

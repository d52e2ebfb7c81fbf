#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

class QMessageBox;
class QString;
class QWidget;

// A notice that leaves the window usable: its text selectable (an address to open by hand), one
// OK button in the interface's language and the skin's notice style. GUI thread.
class SARVIKCHARTLIB_API NoticeBox {
public:
    // Shows the notice (not modal, deleted on close) as a child of `parent` and returns it.
    static QMessageBox* show(QWidget* parent, const QString& objectName, const QString& title, const QString& text);
};

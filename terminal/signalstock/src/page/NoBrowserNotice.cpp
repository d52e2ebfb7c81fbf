#include "NoBrowserNotice.h"

#include <SarvikChartLib/NoticeBox.h>

#include <QString>

QMessageBox* NoBrowserNotice::show(QWidget* parent, const QString& objectName, const QString& title, const QString& text)
{
    return NoticeBox::show(parent, objectName, title, text);
}

#include "NoBrowserNotice.h"

#include <SarvikChartLib/NoticeBox.h>

#include <QMessageBox>
#include <QString>
#include <QWidget>

QMessageBox* NoBrowserNotice::show(QWidget* parent, const QString& objectName, const QString& title, const QString& text)
{
    // Asked again while its notice is open (F10 pressed twice): the new notice takes the old
    // one's place (in the language and with the address of now), never stacks on top of it.
    if (parent)
        for (QMessageBox* open : parent->findChildren<QMessageBox*>(objectName))
            if (open->isVisible()) open->close();
    return NoticeBox::show(parent, objectName, title, text);
}

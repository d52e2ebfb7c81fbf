#include <SarvikChartLib/Border.h>

Border::Border(QWidget* parent) : BaseStyleWidget(parent)
{
    // Without type bits a Border with a parent stays an ordinary child widget.
    setWindowFlags(Qt::WindowStaysOnBottomHint);
}

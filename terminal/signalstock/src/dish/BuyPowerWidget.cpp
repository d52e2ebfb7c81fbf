#include <SarvikSignalStock/BuyPowerWidget.h>

#include "PaintInfoPixmap.h"
#include "PaintQrCode.h"

#include <QGridLayout>

BuyPowerWidget::BuyPowerWidget(bool popup, QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    infoFrame = new PaintInfoPixmap;
    infoFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    qrFrame = new PaintQrCode(popup);
    qrFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    if (popup) {
        setAttribute(Qt::WA_DeleteOnClose);
        connect(qrFrame, &PaintQrCode::sigClose, this, &QWidget::close);
        grid->addWidget(infoFrame, 0, 0);
        grid->addWidget(qrFrame, 0, 1);
    } else {
        grid->addWidget(infoFrame, 0, 0);
        grid->addWidget(qrFrame, 1, 0);
    }
    setFixedHeight(infoFrame->height() + qrFrame->height());
}

BuyPowerWidget::~BuyPowerWidget() = default;

void BuyPowerWidget::setStockEx(int marketKind)
{
    infoFrame->setMarketKind(marketKind);
}

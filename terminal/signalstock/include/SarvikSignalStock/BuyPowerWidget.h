#pragma once

#include <SarvikSignalStock/Export.h>

#include <QFrame>

class PaintInfoPixmap;
class PaintQrCode;

// Shown to a user without the quote right of a market: what the right brings, and where to
// buy it. Embedded in the order book (pictures above the QR code) or as a pop-up that
// deletes itself when closed (side by side, with a close button). GUI thread.
class SARVIKSIGNALSTOCK_API BuyPowerWidget : public QFrame {
    Q_OBJECT
public:
    explicit BuyPowerWidget(bool popup, QWidget* parent = nullptr);
    ~BuyPowerWidget() override;

    // 1: the Hong Kong texts; any other value the others.
    void setStockEx(int marketKind);

    PaintInfoPixmap* info() const { return infoFrame; }
    PaintQrCode* qr() const { return qrFrame; }

private:
    PaintInfoPixmap* infoFrame = nullptr;
    PaintQrCode* qrFrame = nullptr;
};

#pragma once

#include <SarvikChartLib/PopupMessage.h>

#include <QStringList>

#include <functional>

class FillSound;
struct TradeOverInfoData;

// The fill notice: a small always-on-top popup that tells the user an order has traded,
// plays the trade sound and lets the user switch that sound on or off with the icon in its
// title. One per main window; each deal rewrites it. No parent; GUI thread.
class BargainMessage : public PopupMessage {
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
public:
    BargainMessage();
    ~BargainMessage() override;

    // Rewrites the text for the deal, refreshes the sound icon, plays the sound when it is
    // on, and shows the notice with its bottom-right corner at `corner` if it is hidden.
    void showNotice(const QPoint& corner, const TradeOverInfoData& deal);
    void playSound();

    // Replaces what playSound does (the trade sound file through the media player); tests
    // count plays with it.
    void setSoundOutput(std::function<void()> play);

    // The first line of a deal: name, code, market, side, quantity and unit.
    static QString dealLine(const TradeOverInfoData& deal);
    // The price with the instrument's decimals.
    static QString priceText(const TradeOverInfoData& deal);
    // A quantity as a whole number, or with the decimals a fractional quantity has (up to 4).
    static QString quantityText(double quantity);

    // The text lines now painted, top to bottom.
    QStringList lines() const;
    // ":/Images/havesound.png", ":/Images/nosound.png" or empty.
    const QString& iconPath() const { return m_iconPath; }
    // The sound icon's rectangle in the notice.
    QRect iconRect() const;

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& colour);

signals:
    void sigShow();

protected:
    // The icon and the body act on a release of the left button pressed on the same part, never
    // on a press alone: a drag that began elsewhere (a resize of the window) and ends here does
    // nothing.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Pressed { None, Icon, Body };

    void buildText(const TradeOverInfoData& deal);
    void showIcon(bool soundOn);

    QString m_iconPath;
    FillSound* m_sound;
    std::function<void()> m_play;
    QColor m_textColor = QColor(0xFF, 0xFF, 0xFF);
    Pressed m_pressed = Pressed::None;
};

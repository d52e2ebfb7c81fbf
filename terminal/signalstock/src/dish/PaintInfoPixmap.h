#pragma once

#include <QFrame>
#include <QImage>
#include <QList>
#include <QString>

// The three pictures of the purchase panel, each with a title and a line of text. GUI thread.
class PaintInfoPixmap : public QFrame {
    Q_OBJECT
public:
    struct InfoItem {
        QImage image;
        QString title;
        QString text;
    };

    PaintInfoPixmap();
    void setMarketKind(int kind);
    const QList<InfoItem>& shownItems() const { return items; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<InfoItem> items;
    int marketKind = 0;
};

#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

// The laid-out texts of a deal panel, kept by their text: a day's deals repeat their times,
// prices, volumes and sides, and laying a text out costs several times drawing it. A text is
// laid out for keeps when it is drawn the second time, so texts shown once (a page looked at
// once) cost what drawText costs. Draws the same picture as QPainter::drawText(rect, flags,
// text) for a one-line text. GUI thread.
class DealTextCache {
public:
    explicit DealTextCache(int capacity = 4096) : capacity(capacity) {}

    // The font every text is drawn in; a new font drops the kept texts.
    void setFont(const QFont& font);
    const QFont& getFont() const { return font; }
    void draw(QPainter& painter, const QRect& rect, int flags, const QString& text);
    int size() const { return int(texts.size()); }

private:
    struct Entry {
        QStaticText laid;
        bool prepared = false;  // seen once: not laid out yet
    };
    // The kept layout of `text`, or null the first time it is drawn.
    const QStaticText* laidOut(const QString& text);

    int capacity;
    QFont font;
    qreal lineHeight = 0;
    QHash<QString, Entry> texts;
};

#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

// A painted strip of mutually exclusive text choices laid out in rows; exactly one text is
// checked. A click on another choice checks it and emits Sigchecked. GUI thread.
class SARVIKCHARTLIB_API BaseRadioHead : public QWidget {
    Q_OBJECT
public:
    struct paintrect {
        QRect rect;
        QString text;
    };

    BaseRadioHead(int fontPixelSize, QWidget* parent);
    explicit BaseRadioHead(QWidget* parent = nullptr);

    void SetHeadLabels(const QVector<QStringList>& rows, bool withImage);
    void ReSetSize(int fontPixelSize);
    void GetSetting(int index);
    int SearchIndex();
    int GetHeight() const;
    QString checkedText() const { return m_checkedText; }

signals:
    void Sigchecked(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void init();
    // Lays out one row at top y from its texts (or its held choices) with the current font.
    void layoutRow(QVector<std::shared_ptr<paintrect>>& row, int y);
    void fixSize();

    static const int m_hspace = 10;
    static const int m_vspace = 2;

    QFont m_font;
    QPixmap m_radioImage;
    QVector<QVector<std::shared_ptr<paintrect>>> m_rows;
    bool m_withImage = false;
    QString m_checkedText;
};

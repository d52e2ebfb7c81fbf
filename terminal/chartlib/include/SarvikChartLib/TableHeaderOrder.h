#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

// Keeps one table's column order: translates between data fields (positions in the default
// header list), table columns and the visual order, and writes the visual order as a text
// such as "2/0/1/3/" for the caller's settings. GUI thread.
class SARVIKCHARTLIB_API TableHeaderOrder : public QObject {
    Q_OBJECT
public:
    explicit TableHeaderOrder(QObject* parent = nullptr) : QObject(parent) {}

    QStringList& getOrderHeader(const QStringList& defaults, const QString& orderText);
    int getLogicalColumn(const int& field);
    int getVisualColumn(const int& field);
    int getLogicalByVisual(int column);
    QString getOrderIndexs();

public slots:
    void slotHeaderMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);

signals:
    void sigHeaderOrder(QString _str);

private:
    void useDefaultOrder();

    QList<int> m_visualOrder;
    QList<int> m_loadedOrder;
    QStringList m_orderedHeaders;
    QMap<int, QString> m_headerMap;
};

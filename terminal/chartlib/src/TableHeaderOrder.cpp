#include <SarvikChartLib/TableHeaderOrder.h>

void TableHeaderOrder::useDefaultOrder()
{
    m_visualOrder = m_headerMap.keys();
    m_orderedHeaders = m_headerMap.values();
}

QStringList& TableHeaderOrder::getOrderHeader(const QStringList& defaults, const QString& orderText)
{
    m_visualOrder.clear();
    m_orderedHeaders.clear();
    if (defaults.isEmpty()) return m_orderedHeaders;

    m_headerMap.clear();
    for (int i = 0; i < defaults.size(); ++i) m_headerMap.insert(i, defaults.at(i));

    if (orderText.isEmpty()) {
        useDefaultOrder();
    } else {
        const QStringList pieces = orderText.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty() && pieces.size() == defaults.size()) {
            for (const QString& piece : pieces) {
                const int field = piece.toInt(); // not a number counts as 0
                m_visualOrder.append(field);
                m_orderedHeaders.append(m_headerMap.value(field));
            }
        } else {
            // A stored order from a table with another column count: start again from the
            // defaults and let the caller store the new text.
            useDefaultOrder();
            emit sigHeaderOrder(getOrderIndexs());
        }
    }
    m_loadedOrder = m_visualOrder;
    return m_orderedHeaders;
}

int TableHeaderOrder::getLogicalColumn(const int& field)
{
    const int i = m_loadedOrder.indexOf(field);
    return i >= 0 ? i : field;
}

int TableHeaderOrder::getVisualColumn(const int& field)
{
    const int i = m_visualOrder.indexOf(field);
    return i >= 0 ? i : field;
}

int TableHeaderOrder::getLogicalByVisual(int column)
{
    if (column < 0 || column >= m_loadedOrder.size()) return -1;
    return m_loadedOrder.at(column);
}

QString TableHeaderOrder::getOrderIndexs()
{
    QString text;
    for (int field : qAsConst(m_visualOrder)) text += QString::number(field) + QLatin1Char('/');
    return text;
}

void TableHeaderOrder::slotHeaderMoved(int logicalIndex, int, int newVisualIndex)
{
    if (logicalIndex < 0 || logicalIndex >= m_orderedHeaders.size()) return;
    const QString& text = m_orderedHeaders.at(logicalIndex);
    int field = -1;
    for (auto it = m_headerMap.cbegin(); it != m_headerMap.cend(); ++it) {
        if (it.value() == text) {
            field = it.key();
            break;
        }
    }
    if (field < 0) return;
    const int pos = m_visualOrder.indexOf(field);
    if (pos >= 0 && pos != newVisualIndex && newVisualIndex >= 0 && newVisualIndex < m_visualOrder.size()) {
        m_visualOrder.removeAt(pos);
        m_visualOrder.insert(newVisualIndex, field);
    }
    emit sigHeaderOrder(getOrderIndexs());
}

#include <SarvikChartLib/MyListModel.h>

#include <SarvikChartLib/ICompleterSearch.h>

#include <QColor>

int MyListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_stocks.size(); }

QString MyListModel::displayText(const CompleterStock& s)
{
    if (s.code.isEmpty()) return QString();
    if (s.kind == CompleterStock::KindOption) return s.code;
    return QStringLiteral("%1.%2").arg(s.code, ICompleterSearch::exchangeShortName(s.exchange));
}

QVariant MyListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_stocks.size()) return QVariant();
    const CompleterStock& s = m_stocks.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return QVariant::fromValue(s);
    case DisplayTextRole: return displayText(s);
    case CodeRole: return s.code;
    case ExchangeTextRole: return s.exchangeText;
    case NameRole: return s.name;
    case ShortNameRole: return ICompleterSearch::exchangeShortName(s.exchange);
    case ColorRole: return QColor(ICompleterSearch::exchangeColor(s.exchange));
    default: return QVariant();
    }
}

void MyListModel::setStocks(const QList<CompleterStock>& stocks)
{
    beginResetModel();
    m_stocks = stocks;
    endResetModel();
}

#include "StorageWidget.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QStyleOption>

#include <cmath>

namespace {

const char* const kKeys[] = {"HK", "USA", "CNA"};

qint64 roundToLot(qint64 q, int lot) { return lot > 0 ? (q / lot) * lot : 0; }

qint64 readInt(QString text)
{
    text.remove(QLatin1Char(','));
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

QString money(double v) { return QStringLiteral("%L1").arg(v, 0, 'f', 2); }

} // namespace

StorageWidget::StorageWidget(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    const bool large = ScreensDpi::getInstance().getRealRate() >= 1.5;
    m_rowHeight = large ? 60 : 50;
    m_strip = large ? 40 : 30;
    QFont f = font();
    f.setPixelSize(large ? 16 : 12);
    setFont(f);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(3 * m_colWidth, m_gap + 4 * m_rowHeight + 2 * m_strip);
    m_check = new QCheckBox(LTranslater::getTranstext(578), this);
    m_check->setObjectName(large ? QStringLiteral("moneyshowB") : QStringLiteral("moneyshow"));
    const int checkHeight = large ? 16 : 14;
    m_check->move(10, m_strip + (m_strip - checkHeight) / 2 + 4 * m_rowHeight + m_gap);
    connect(m_check, &QCheckBox::clicked, this, &StorageWidget::slotAmountMode);
    initCells();
    loadStorage();
}

void StorageWidget::initCells()
{
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r) {
            const int y = r < 3 ? m_strip + r * m_rowHeight : m_strip + 3 * m_rowHeight + m_gap;
            m_cells[size_t(c * 4 + r)].rect = QRect(c * m_colWidth, y, m_colWidth - 1, m_rowHeight - 1);
        }
    }
}

QStringList StorageWidget::parsePresets(const QString& value)
{
    QStringList parts = value.split(QLatin1Char(';'));
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    // A full list is nine items, each followed by ";"; one to eight items are no stored list.
    if (parts.size() < 9) return {};
    parts = parts.mid(0, 9);
    for (QString& p : parts) p = p.trimmed();
    return parts;
}

QPair<qint64, qint64> StorageWidget::parseFraction(const QString& label)
{
    static const QRegularExpression fractionForm(QStringLiteral("^\\s*(\\d{1,6})\\s*/\\s*(\\d{1,6})\\s*$"));
    const auto m = fractionForm.match(label);
    if (!m.hasMatch()) return {0, 0};
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
}

void StorageWidget::loadStorage() { loadStorageFrom(SettingSingleton::getInstance()->getCurrentUserIni()); }

void StorageWidget::loadStorageFrom(const QString& userIni)
{
    for (int m = 0; m < 3; ++m) {
        QStringList items;
        if (!userIni.isEmpty()) {
            QSettings ini(userIni, QSettings::IniFormat);
            QVariant v = ini.value(QStringLiteral("Storage/") + QLatin1String(kKeys[m]));
            // QSettings hands a text with commas back as a list.
            const QString text = v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
            items = parsePresets(text);
        }
        const QString defaults[] = {LTranslater::getTranstext(243), QStringLiteral("1/2"), QStringLiteral("1/4")};
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                Descriptor& d = m_descriptors[size_t(m)][size_t(c * 4 + r)];
                QString label = items.isEmpty() ? QString() : items.at(r);
                // A label that is neither "1" nor a fraction keeps the default of its row.
                if (label != QLatin1String("1") && parseFraction(label).second == 0 && parseFraction(label).first == 0)
                    label.clear();
                if (label.isEmpty()) {
                    d.title = defaults[r];
                    d.quantity = r == 0 ? QStringLiteral("1") : defaults[r];
                } else if (label == QLatin1String("1")) {
                    d.title = defaults[0];
                    d.quantity = QStringLiteral("1");
                } else {
                    d.title = d.quantity = label;
                }
                d.amount = QStringLiteral("--");
            }
            Descriptor& custom = m_descriptors[size_t(m)][size_t(c * 4 + 3)];
            custom.title = LTranslater::getTranstext(581) + QString::number(c + 1);
            const QString q = items.isEmpty() ? QString() : items.at(3 + c);
            const QString a = items.isEmpty() ? QString() : items.at(6 + c);
            custom.quantity = readInt(q) > 0 ? q : QStringLiteral("--");
            bool ok = false;
            const double av = QString(a).remove(QLatin1Char(',')).toDouble(&ok);
            custom.amount = ok && av > 0 && std::isfinite(av) ? a : QStringLiteral("--");
        }
    }
    updateFractions();
    updateBuyValues({m_buyAmounts, m_buyQuantities});
}

const StorageWidget::Descriptor& StorageWidget::descriptor(int k) const { return m_descriptors[size_t(m_market)][size_t(k)]; }

void StorageWidget::setMarket(int market)
{
    m_market = qBound(0, market, 2);
    m_prefix = m_amountMode ? (m_market == 2 ? QStringLiteral("￥") : QStringLiteral("$")) : QString();
    updateFractions();
}

void StorageWidget::updateFractions()
{
    for (int r = 0; r < 3; ++r) {
        const QString title = descriptor(r).title;
        if (title.contains(QLatin1Char('/'))) m_fractions[size_t(r)] = parseFraction(title);
        else m_fractions[size_t(r)] = {1, 1};
    }
}

void StorageWidget::setBuyData(const QVector<double>& amounts, double price, double)
{
    m_buyAmounts = amounts;
    m_buyPrice = price;
}

void StorageWidget::setAmountMode(bool on) { slotAmountMode(on); }

void StorageWidget::slotAmountMode(bool on)
{
    m_amountMode = on;
    if (m_check->isChecked() != on) m_check->setChecked(on);
    setMarket(m_market);
    emit SigUpdate();
    update();
}

void StorageWidget::fillColumn(int column, qint64 base)
{
    for (int r = 0; r < 3; ++r) {
        Cell& c = m_cells[size_t(column * 4 + r)];
        const auto [num, den] = m_fractions[size_t(r)];
        // A zero denominator disables the cell instead of dividing by it.
        const qint64 q = den > 0 && base > 0 ? roundToLot(base * num / den, m_lotSize) : 0;
        c.enabled = q > 0;
        c.text = q > 0 ? QStringLiteral("%L1").arg(q) : QStringLiteral("--");
        c.quantity = q;
    }
}

void StorageWidget::fillAmountColumn(int column, double amount)
{
    const double price = m_buyAmounts.size() > 2 ? m_buyAmounts[2] : 0;
    for (int r = 0; r < 3; ++r) {
        Cell& c = m_cells[size_t(column * 4 + r)];
        const auto [num, den] = m_fractions[size_t(r)];
        if (den <= 0) {
            c.enabled = false;
            c.text = QStringLiteral("--");
            c.quantity = 0;
            continue;
        }
        const double m = double(num) * amount / double(den);
        c.text = money(m);
        if (m_lotSize == 0 || m_buyPrice == 0 || price <= 0) {
            c.enabled = false;
            c.quantity = 0;
            continue;
        }
        c.quantity = roundToLot(qint64(m / price), m_lotSize);
        c.enabled = c.quantity != 0;
    }
}

void StorageWidget::updateBuyValues(const BuyResult& result)
{
    m_buyAmounts = result.first;
    m_buyQuantities = result.second;
    if (m_lotSize == 0) return;
    const int custom[] = {3, 7, 11};
    // The answer holds (margin funds, cash funds, effective price) and the maximum quantities
    // (with cash, with margin): the cash column (text 579) takes the cash figures, the financing
    // column (text 580) the margin ones, and a custom cell may buy with either.
    const qint64 cashMax = m_buyQuantities.first, marginMax = m_buyQuantities.second;
    if (!m_amountMode) {
        for (int i = 0; i < 3; ++i) {
            Cell& c = m_cells[size_t(custom[i])];
            const QString q = descriptor(custom[i]).quantity;
            const qint64 n = readInt(q);
            c.enabled = q != QLatin1String("--") && (n <= qMax(cashMax, marginMax) || n <= m_sellable) && n / m_lotSize != 0;
        }
        fillColumn(0, cashMax);
        fillColumn(1, marginMax);
    } else {
        const double cash = m_buyAmounts.value(1), margin = m_buyAmounts.value(0), price = m_buyAmounts.value(2);
        const double funds = qMax(cash, margin);
        for (int col : {0, 1}) {
            const double a = col == 0 ? cash : margin;
            if (a > 0) {
                fillAmountColumn(col, a);
                continue;
            }
            for (int r = 0; r < 3; ++r) {
                m_cells[size_t(col * 4 + r)].enabled = false;
                m_cells[size_t(col * 4 + r)].text = QStringLiteral("--");
            }
        }
        for (int i = 0; i < 3; ++i) {
            Cell& c = m_cells[size_t(custom[i])];
            c.enabled = false;
            c.quantity = 0;
            const QString text = descriptor(custom[i]).amount;
            if (funds <= 0 || text == QLatin1String("--") || price <= 0) continue;
            const double a = QString(text).remove(QLatin1Char(',')).toDouble();
            if (a > qMax(funds, m_positionValue)) continue;
            c.quantity = roundToLot(qint64(a / price), m_lotSize);
            c.enabled = c.quantity != 0;
        }
    }
    update();
}

void StorageWidget::setSellData(qint64 sellable, double price)
{
    if (m_lotSize == 0) return;
    m_sellable = qMax<qint64>(0, sellable);
    m_positionValue = double(m_sellable) * price;
    if (m_sellable == 0) {
        for (int r = 0; r < 3; ++r) {
            m_cells[size_t(8 + r)].enabled = false;
            m_cells[size_t(8 + r)].text = QStringLiteral("--");
        }
        update();
        return;
    }
    if (!m_amountMode) {
        fillColumn(2, m_sellable);
    } else {
        for (int r = 0; r < 3; ++r) {
            Cell& c = m_cells[size_t(8 + r)];
            const auto [num, den] = m_fractions[size_t(r)];
            const double m = den > 0 ? double(num) * m_positionValue / double(den) : 0;
            c.text = den > 0 ? money(m) : QStringLiteral("--");
            c.quantity = m_buyPrice > 0 && den > 0 ? roundToLot(qint64(m / m_buyPrice), m_lotSize) : 0;
            c.enabled = c.quantity != 0;
        }
    }
    update();
}

void StorageWidget::activateCell(int k)
{
    if (k < 0 || k > 11) return;
    const Cell& c = m_cells[size_t(k)];
    QString text;
    if (k % 4 == 3) {
        if (m_amountMode) {
            text = QStringLiteral("%L1").arg(c.quantity);
            if (text.contains(QLatin1Char('-'))) return;
        } else {
            text = QStringLiteral("%L1").arg(roundToLot(readInt(descriptor(k).quantity), m_lotSize));
        }
    } else {
        text = m_amountMode ? QStringLiteral("%L1").arg(c.quantity) : c.text;
    }
    emit SigNum(text);
}

void StorageWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // The settings icon at the right end of the bottom strip asks the shell for its settings.
    if (QRect(width() - 30, m_gap + 4 * m_rowHeight + m_strip, 30, m_strip).contains(event->pos())) {
        FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(RwhfInfoData(0)));
        hide();
        return;
    }
    if (!m_canSelect) return;
    for (int k = 0; k < 12; ++k) {
        if (m_cells[size_t(k)].rect.contains(event->pos()) && m_cells[size_t(k)].enabled) {
            activateCell(k);
            hide();
            return;
        }
    }
}

void StorageWidget::trySelect(const std::vector<int>& cells)
{
    for (int k : cells) {
        if (k >= 0 && k < 12 && m_cells[size_t(k)].enabled) {
            m_selected = k;
            update();
            return;
        }
    }
}

std::vector<int> StorageWidget::keyScan(int key, int s)
{
    // Cell k is column k / 4, row k % 4. A row scan tries a row left to right, a column scan a
    // column top to bottom.
    std::vector<int> cells;
    const auto rowScan = [&cells](int row) {
        for (int column = 0; column < 3; ++column) cells.push_back(column * 4 + row);
    };
    const auto columnScan = [&cells](int column) {
        for (int row = 0; row < 4; ++row) cells.push_back(column * 4 + row);
    };
    const int c = s / 4, r = s % 4;
    switch (key) {
    case Qt::Key_Down:
        if (s < 0) return {0, 1, 2, 3};
        for (int i = 1; i < 4; ++i) cells.push_back(c * 4 + (r + i) % 4);
        for (int column = c + 1; column < 3; ++column) columnScan(column);
        for (int row = r + 1; row < 4; ++row) rowScan(row);
        break;
    case Qt::Key_Up:
        if (s < 0) return {};
        for (int i = 3; i > 0; --i) cells.push_back(c * 4 + (r + i) % 4);
        for (int column = c + 1; column < 3; ++column) columnScan(column);
        for (int row = r - 1; row >= 0; --row) rowScan(row);
        break;
    case Qt::Key_Right:
        if (s < 0) return {0, 4, 8};
        cells = {((c + 1) % 3) * 4 + r, ((c + 2) % 3) * 4 + r};
        if (r == 3) {
            for (int row = 0; row < 3; ++row) rowScan(row);
        } else {
            for (int row = r + 1; row < 4; ++row) rowScan(row);
            for (int row = 0; row < r; ++row) rowScan(row);
        }
        break;
    case Qt::Key_Left:
        if (s < 0) return {0, 4, 8};
        cells = {((c + 2) % 3) * 4 + r, ((c + 1) % 3) * 4 + r};
        for (int row = r - 1; row >= 0; --row) rowScan(row);
        for (int row = r + 1; row < 4; ++row) rowScan(row);
        break;
    default:
        break;
    }
    return cells;
}

void StorageWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (!m_canSelect) return;
    const int s = m_selected;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Left:
        trySelect(keyScan(event->key(), s));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (s >= 0) {
            activateCell(s);
            hide();
        }
        break;
    default:
        break;
    }
}

void StorageWidget::hideEvent(QHideEvent* event)
{
    m_selected = -1;
    QWidget::hideEvent(event);
}

void StorageWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    const QColor black(QStringLiteral("#000000"));
    for (int y : {m_strip, m_strip + m_rowHeight, m_strip + 2 * m_rowHeight, height() - m_strip})
        p.fillRect(QRect(0, y, width(), 1), black);
    for (int x : {m_colWidth, 2 * m_colWidth}) p.fillRect(QRect(x, m_strip, 1, height() - 2 * m_strip), black);
    p.fillRect(QRect(0, 1, width(), m_strip), QColor(70, 79, 91));
    p.setPen(QColor(QStringLiteral("#FFFFFF")));
    const int heads[] = {579, 580, 167};
    for (int c = 0; c < 3; ++c)
        p.drawText(QRect(c * m_colWidth, 1, m_colWidth, m_strip), Qt::AlignCenter, LTranslater::getTranstext(heads[c]).trimmed());
    for (int k = 0; k < 12; ++k) {
        const Cell& c = m_cells[size_t(k)];
        QString value = QStringLiteral("--");
        if (m_canSelect) value = k % 4 == 3 ? (m_amountMode ? descriptor(k).amount : descriptor(k).quantity) : c.text;
        if (m_canSelect && c.enabled) p.fillRect(c.rect, k == m_selected ? QColor(255, 96, 96) : QColor(66, 139, 249));
        p.setPen(QColor(QStringLiteral("#FFFFFF")));
        p.drawText(c.rect, Qt::AlignCenter, QStringLiteral("%1\n%2").arg(descriptor(k).title, m_prefix + value));
    }
    p.fillRect(QRect(1, m_strip + 3 * m_rowHeight, width() - 2, m_gap), QColor(36, 41, 49));
    const QPixmap icon(QStringLiteral(":/Images/settingGrayHover.png"));
    if (!icon.isNull())
        p.drawPixmap(width() - 30 + (30 - icon.width()) / 2, height() - m_strip + (m_strip - icon.height()) / 2, icon);
}

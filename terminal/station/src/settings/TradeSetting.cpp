#include "TradeSetting.h"

#include "SettingSection.h"

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegExpValidator>
#include <QSettings>

#include <algorithm>

namespace {

// Check-box texts and the prompts they stand for, top to bottom.
struct PromptRow {
    int text;
    ReadLocalDataBase::DataName name;
};
const PromptRow kPromptRows[] = {
    {238, ReadLocalDataBase::TradingOrderWindow},
    {239, ReadLocalDataBase::ModifyOrderWindow},
    {240, ReadLocalDataBase::CancelOrderWindow},
    {241, ReadLocalDataBase::AllRepealWindow},
    {242, ReadLocalDataBase::SuFaWindow},
};

// The defaults each fraction box starts on (the first item is "whole", data "1").
const char* const kDefaultFractions[] = {"1", "1/2", "1/4"};

constexpr int kPresetRows = 3;
constexpr int kMarketValues = 9;

void showFraction(QComboBox* box, const QString& value)
{
    const int index = box->findData(value);
    if (index >= 0) box->setCurrentIndex(index);
}

} // namespace

const QStringList& TradeSetting::marketKeys()
{
    static const QStringList keys = {QStringLiteral("HK"), QStringLiteral("USA"), QStringLiteral("CNA")};
    return keys;
}

QString TradeSetting::marketName(const QString& key)
{
    if (key == QLatin1String("HK")) return LTranslater::getTranstext(160);
    if (key == QLatin1String("USA")) return LTranslater::getTranstext(162);
    if (key == QLatin1String("CNA")) return LTranslater::getTranstext(161);
    return QString();
}

void TradeSetting::fillFractions(QComboBox* box)
{
    box->addItem(LTranslater::getTranstext(243), QStringLiteral("1"));
    for (const char* f : {"1/2", "1/3", "1/4", "2/3", "3/4", "1/5", "2/5", "3/5", "4/5"})
        box->addItem(QString::fromLatin1(f), QString::fromLatin1(f));
}

TradeSetting::TradeSetting(QWidget* parent) : QWidget(parent)
{
    const ScreensDpi& dpi = ScreensDpi::getInstance();
    const int fontSize = dpi.getFontsize();
    const bool large = dpi.getRealRate() >= 1.5;
    m_font.setPixelSize(fontSize);
    const QString size = QStringLiteral("font-size:%1px;").arg(fontSize);
    m_labelX = large ? 35 : 25;
    const int comboX = large ? 100 : 90;
    const int fieldGap = large ? 110 : 100;

    // Order prompts: checked means the trading page skips that prompt.
    int y = 60;
    for (const PromptRow& row : kPromptRows) {
        auto* box = new QCheckBox(LTranslater::getTranstext(row.text), this);
        box->setObjectName(QStringLiteral("tradeBox"));
        box->setStyleSheet(size);
        box->adjustSize();
        box->move(30, y);
        y += box->height() - 1;
        const bool checked = !ReadLocalDataBase::GetInstance()->SearchDataBase(row.name);
        box->setChecked(checked);
        const int slot = m_prompts.size();
        m_prompts.append(box);
        m_promptValues.append(checked ? 1 : 0);
        connect(box, &QCheckBox::stateChanged, this,
                [this, slot](int state) { m_promptValues[slot] = state == Qt::Checked ? 1 : 0; });
    }
    m_gridTop = m_prompts.last()->geometry().bottom() + 1 + 10;

    // Preset grid: one validator and one key filter shared by the six number fields.
    auto* validator = new QRegExpValidator(QRegExp(QStringLiteral("^[1-9][0-9]{0,6}$")), this);
    auto* keyFilter = new ShieldSpritKeyFilter(this);
    for (int r = 0; r < kPresetRows; ++r) {
        const int rowY = m_gridTop + 88 + 34 * r;
        m_rowY.append(rowY);
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("tradeCom"));
        combo->setFixedSize(70, 24);
        combo->setStyleSheet(size);
        combo->view()->setStyleSheet(size);
        fillFractions(combo);
        showFraction(combo, QString::fromLatin1(kDefaultFractions[r]));
        combo->move(comboX, rowY);
        m_fractions.append(combo);
        QLineEdit* previous = nullptr;
        for (QVector<QLineEdit*>* column : {&m_firstFields, &m_secondFields}) {
            auto* field = new QLineEdit(this);
            field->setObjectName(QStringLiteral("tradeTlk"));
            field->setFixedSize(70, 24);
            field->setValidator(validator);
            field->installEventFilter(keyFilter);
            const int leftEdge = previous ? previous->geometry().right() + 1 : combo->geometry().right() + 1;
            field->move(fieldGap + leftEdge, rowY);
            column->append(field);
            previous = field;
        }
    }

    // "ShowClear": two boxes that behave as one two-way choice.
    const QSettings userIni(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    m_showClear = userIni.value(QStringLiteral("Setting/ShowClear"), true).toBool();
    m_showClearOn = new QCheckBox(LTranslater::getTranstext(964), this);
    m_showClearOff = new QCheckBox(LTranslater::getTranstext(965), this);
    for (QCheckBox* box : {m_showClearOn, m_showClearOff}) {
        box->setObjectName(QStringLiteral("tradeBox"));
        box->setStyleSheet(size);
        box->adjustSize();
        connect(box, &QCheckBox::clicked, this, [this, box] { onShowClearClicked(box); });
    }
    m_showClearOn->move(30, m_secondFields.last()->geometry().bottom() + 1 + 50);
    m_showClearOff->move(30, m_showClearOn->geometry().bottom() + 1);
    (m_showClear ? m_showClearOn : m_showClearOff)->setChecked(true);

    // Market tabs, left to right.
    const int tabTop = m_gridTop + fontSize + 20;
    const int tabBottom = m_gridTop + fontSize + 43;
    int left = 30;
    for (const QString& key : marketKeys()) {
        m_tabRects.insert(key, QRect(QPoint(left, tabTop), QPoint(left + 69, tabBottom)));
        left += 70;
    }
    m_tabStrip = QRect(QPoint(30, tabTop), QPoint(239, tabBottom));
    m_currentMarket = marketKeys().first();

    loadStorage();

    const int right = m_secondFields.first()->geometry().right() + 10;
    setMinimumSize(std::max(right, m_showClearOff->geometry().right() + 10), m_showClearOff->geometry().bottom() + 20);
}

void TradeSetting::loadStorage()
{
    for (const QString& key : marketKeys()) m_markets.insert(key, QStringList());
    const QSettings userIni(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    for (const QString& key : marketKeys()) {
        const QString stored = userIni.value(QStringLiteral("Storage/") + key).toString();
        if (stored.isEmpty()) continue;
        QStringList parts = stored.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        // Every element ends with ";", so the last part is what follows the last one.
        if (parts.size() >= kMarketValues)
            parts = parts.mid(0, kMarketValues);
        else
            parts.removeLast();
        m_markets.insert(key, parts);
    }
    showMarket(m_currentMarket);
}

void TradeSetting::showMarket(const QString& key)
{
    const QStringList values = m_markets.value(key);
    for (int r = 0; r < kPresetRows; ++r) showFraction(m_fractions[r], QString::fromLatin1(kDefaultFractions[r]));
    if (values.isEmpty()) {
        for (int r = 0; r < kPresetRows; ++r) {
            m_firstFields[r]->clear();
            m_secondFields[r]->clear();
        }
        return;
    }
    // A shorter list (not written by this page) fills what it has; the rest keeps the defaults.
    for (int r = 0; r < kPresetRows; ++r) {
        if (r < values.size()) showFraction(m_fractions[r], values[r]);
        m_firstFields[r]->setText(values.value(3 + r));
        m_secondFields[r]->setText(values.value(6 + r));
    }
}

void TradeSetting::storeCurrentMarket()
{
    QStringList values;
    for (QComboBox* combo : qAsConst(m_fractions)) values << combo->currentData().toString();
    for (QLineEdit* field : qAsConst(m_firstFields)) values << field->text();
    for (QLineEdit* field : qAsConst(m_secondFields)) values << field->text();
    m_markets.insert(m_currentMarket, values);
}

void TradeSetting::selectMarket(const QString& key)
{
    if (!m_tabRects.contains(key)) return;
    storeCurrentMarket();
    m_currentMarket = key;
    showMarket(key);
    update();
}

int TradeSetting::promptValue(ReadLocalDataBase::DataName name) const
{
    for (int i = 0; i < m_prompts.size(); ++i)
        if (kPromptRows[i].name == name) return m_promptValues[i];
    return 0;
}

QCheckBox* TradeSetting::promptBox(ReadLocalDataBase::DataName name) const
{
    for (int i = 0; i < m_prompts.size(); ++i)
        if (kPromptRows[i].name == name) return m_prompts[i];
    return nullptr;
}

// The two boxes are one choice: a click on the box already checked keeps it checked, so the
// choice never ends with neither.
void TradeSetting::onShowClearClicked(QCheckBox* clicked)
{
    const bool value = clicked == m_showClearOn;
    clicked->setChecked(true);
    (value ? m_showClearOff : m_showClearOn)->setChecked(false);
    m_showClearChanged = value != m_showClear;
    m_showClear = value;
}

void TradeSetting::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_tabStrip.contains(event->pos())) {
        for (auto it = m_tabRects.cbegin(); it != m_tabRects.cend(); ++it) {
            if (it.value().contains(event->pos())) {
                selectMarket(it.key());
                break;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

void TradeSetting::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor section(59, 132, 239);
    SettingSection::draw(painter, m_font, section, m_titleColor, LTranslater::getTranstext(244), SettingSection::firstTop);
    SettingSection::draw(painter, m_font, section, m_titleColor, LTranslater::getTranstext(245), m_gridTop);

    painter.setFont(m_font);
    for (const QString& key : marketKeys()) {
        const QRect rect = m_tabRects.value(key);
        painter.setPen(m_tabBorderColor);
        painter.setBrush(key == m_currentMarket ? m_currentTabColor : m_tabColor);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.setPen(m_labelColor);
        painter.drawText(rect, Qt::AlignCenter, marketName(key));
    }

    const QFontMetrics metrics(m_font);
    painter.setPen(m_labelColor);
    for (int r = 0; r < kPresetRows; ++r) {
        const int rowY = m_rowY[r];
        const QRect line(0, rowY, 0, m_fractions[r]->height());
        const QString number = QString::number(r + 1);
        const QString rowName = LTranslater::getTranstext(535) + number;
        const QString first = LTranslater::getTranstext(246) + number;
        const QString second = LTranslater::getTranstext(247) + number;
        const int firstX = m_fractions[r]->geometry().right() + 1 + 10;
        const int secondX = m_firstFields[0]->geometry().right() + 1 + 10;
        painter.drawText(QRect(m_labelX, line.top(), metrics.horizontalAdvance(rowName) + 2, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, rowName);
        painter.drawText(QRect(firstX, line.top(), metrics.horizontalAdvance(first) + 2, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, first);
        painter.drawText(QRect(secondX, line.top(), metrics.horizontalAdvance(second) + 2, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, second);
    }
    SettingSection::draw(painter, m_font, section, m_titleColor, LTranslater::getTranstext(963), m_rowY[2] + 39);
}

#include "ChgPriceView.h"

#include "PriceEditEvents.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QPushButton>
#include <QRegExpValidator>

ChgPriceView::ChgPriceView(QWidget* parent, int exchangeNumber, int spread)
    : ChangePriceWidget(parent), exchange(m_core.rule.stockType), spreadCode(m_core.rule.market),
      precision(m_core.precision), step(m_core.spread), subUnitPrecision(m_core.rule.smallPricePrecision),
      percentMode(m_core.rule.percentMode), optionTick(m_core.rule.optionMode),
      m_validator(new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]$")), this)), m_core(m_lineEdit, m_validator)
{
    m_core.rule.stockType = exchangeNumber;
    m_core.rule.market = spread;
    m_lineEdit->setValidator(m_validator);
    m_lineEdit->installEventFilter(this);
    m_addBtn->installEventFilter(this);
    m_subBtn->installEventFilter(this);
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &ChgPriceView::slotEditFinished);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &ChgPriceView::slotTextChanged);
    connect(m_addBtn, &QPushButton::clicked, this, &ChgPriceView::slotPlus);
    connect(m_subBtn, &QPushButton::clicked, this, &ChgPriceView::slotMinus);
    connect(m_keyFilter, &ShieldSpritKeyFilter::SigFocus, this, &ChgPriceView::slotFocusOut);
}

ChgPriceView::~ChgPriceView()
{
    m_lineEdit->removeEventFilter(this);
    m_lineEdit->disconnect(this);
    m_keyFilter->disconnect(this);
}

int ChgPriceView::hongKongTickClass(const QString& code)
{
    const StockSearch s = StockSearchCache::getInstance()->quickGet(code, 7);
    return s.kind != StockSearch::KindNone && s.tickRule > 0 ? s.tickRule : 3;
}

void ChgPriceView::setValueSilently(double price)
{
    notifyChange = false;
    setPriceValue(price);
    notifyChange = true;
}

void ChgPriceView::setPriceString(const QString& text)
{
    if (!text.isEmpty() && text == LTranslater::getTranstext(492)) {
        if (m_lineEdit->isEnabled()) m_lineEdit->setEnabled(false);
        m_lineEdit->setText(text);
        return;
    }
    m_core.setPriceString(text);
}

void ChgPriceView::setPlusEnabled(bool enabled) { m_addBtn->setEnabled(enabled); }

void ChgPriceView::setButtonsEnabled(bool enabled)
{
    m_addBtn->setEnabled(enabled);
    m_subBtn->setEnabled(enabled);
}

void ChgPriceView::setButtonsHidden(bool hide)
{
    m_addBtn->setHidden(hide);
    m_subBtn->setHidden(hide);
    if (hide) m_lineEdit->setToolTip(QString());
}

void ChgPriceView::setEnabledByType(int orderType)
{
    editable = PriceTickRule::isEditableOrderType(orderType);
    m_lineEdit->setEnabled(editable);
    setButtonsEnabled(editable);
}

void ChgPriceView::setModifyStyle()
{
    setObjectName(QStringLiteral("modiBut"));
    m_lineEdit->setObjectName(QStringLiteral("mnumEdit"));
}

void ChgPriceView::setFontSize(int index)
{
    const int size = ScreensDpi::getInstance().getFontsize(index);
    setStyleSheet(QStringLiteral("font-size:%1px").arg(size));
    const QString big = QStringLiteral("font-size:%1px;").arg(size + 4);
    m_addBtn->setStyleSheet(big);
    m_subBtn->setStyleSheet(big);
}

bool ChgPriceView::isPriceOnGrid() const
{
    return m_core.rule.percentMode || m_core.rule.isOnGrid(PriceEntryCore::readNumber(m_lineEdit->text()));
}

void ChgPriceView::slotTextChanged(const QString& text)
{
    m_core.textChanged(text);
    double value = PriceEntryCore::readNumber(text);
    if (notifyChange) emit sigDataChange(value, m_core.precision);
}

bool ChgPriceView::eventFilter(QObject* watched, QEvent* event)
{
    if (!editable) return ChangePriceWidget::eventFilter(watched, event);
    int s = 0;
    bool touched = false;
    const bool consumed = handlePriceEditEvent(watched, event, m_lineEdit, m_addBtn, m_subBtn, s, touched);
    if (touched) emit signoChangeprice();
    if (s > 0) slotPlus();
    else if (s < 0) slotMinus();
    return consumed || ChangePriceWidget::eventFilter(watched, event);
}

#include "ButtonLine.h"

#include "LineTip.h"
#include "PriceEditEvents.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QResizeEvent>

#include <SarvikChartLib/ShieldSpritKeyFilter.h>

namespace {
constexpr int kMarketPriceText = 492;
}

ButtonLine::ButtonLine(QWidget* parent, int stockType, int market)
    : LineBtnWidget(parent),
      m_stockType(m_core.rule.stockType), m_market(m_core.rule.market),
      m_smallPricePrecision(m_core.rule.smallPricePrecision), m_percentMode(m_core.rule.percentMode),
      m_optionMode(m_core.rule.optionMode), m_precision(m_core.precision), m_spread(m_core.spread),
      m_validator(new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]$")), this)), m_lineTip(new LineTip(this)),
      m_core(m_lineEdit, m_validator)
{
    m_lineTip->hide();
    connect(m_lineTip->okButton(), &QPushButton::clicked, this, [this](bool checked) { emit sigBtnOkClicked(checked); });
    connect(m_lineTip->cancelButton(), &QPushButton::clicked, this,
            [this](bool checked) { emit sigBtnCancelClicked(checked); });
    m_core.rule.stockType = stockType;
    m_core.rule.market = market;
    m_lineEdit->setValidator(m_validator);
    m_lineEdit->installEventFilter(this);
    m_addBtn->installEventFilter(this);
    m_subBtn->installEventFilter(this);
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &ButtonLine::slotEditFinished);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &ButtonLine::slotTextChanged);
    connect(m_addBtn, &QPushButton::clicked, this, &ButtonLine::slotPlus);
    connect(m_subBtn, &QPushButton::clicked, this, &ButtonLine::slotMinus);
    initBoxItems();
    connect(m_unitBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { emit sigBoxChanged(m_unitBox->itemData(index).toInt()); });
    connect(m_keyFilter, &ShieldSpritKeyFilter::SigFocus, this, &ButtonLine::formatInputs);
}

// The children outlive this part of the object while the base destroys them; a focus or
// text notice they send then must not reach the derived slots.
ButtonLine::~ButtonLine()
{
    m_lineEdit->removeEventFilter(this);
    m_lineEdit->disconnect(this);
    m_keyFilter->disconnect(this);
}

void ButtonLine::initBoxItems()
{
    const QSignalBlocker block(m_unitBox);
    m_unitBox->clear();
    const int texts[] = {561, 870, 871, 978};
    const int data[] = {-1, 0, 6, 1};
    for (int i = 0; i < 4; ++i) m_unitBox->addItem(QLatin1Char(' ') + LTranslater::getTranstext(texts[i]), data[i]);
}

void ButtonLine::setPrice(double price) { m_core.setPrice(price); }

void ButtonLine::setValueSilently(double price)
{
    notifyChange = false;
    setPrice(price);
    notifyChange = true;
}

void ButtonLine::setPriceString(const QString& text)
{
    if (!text.isEmpty() && text == LTranslater::getTranstext(kMarketPriceText)) {
        if (m_lineEdit->isEnabled()) m_lineEdit->setEnabled(false);
        setWidgetState(true, true);
        m_lineEdit->setText(text);
        return;
    }
    m_core.setPriceString(text);
}

void ButtonLine::setLockState(bool locked, bool hideCombo)
{
    if (m_lineEdit->isEnabled() == locked) m_lineEdit->setEnabled(!locked);
    setWidgetState(locked, hideCombo);
}

void ButtonLine::resetState()
{
    if (m_unitBox->currentIndex() != 0) m_unitBox->setCurrentIndex(0);
    if (!m_lineEdit->isEnabled()) m_lineEdit->setEnabled(true);
    setWidgetState(false, false);
}

bool ButtonLine::isOkEnabled() const { return m_lineEdit->isEnabled(); }
int ButtonLine::boxIndex() const { return m_unitBox->currentIndex(); }
void ButtonLine::resetBox() { m_unitBox->setCurrentIndex(0); }

void ButtonLine::resetFont(int index)
{
    const int size = ScreensDpi::getInstance().getFontsize(index);
    setStyleSheet(QStringLiteral("font-size:%1px").arg(size));
    const QString big = QStringLiteral("font-size:%1px;").arg(size + 4);
    m_addBtn->setStyleSheet(big);
    m_subBtn->setStyleSheet(big);
    m_unitBox->view()->setStyleSheet(big);
}

bool ButtonLine::isPriceOnGrid() const
{
    if (m_core.rule.percentMode) return true;
    return m_core.rule.isOnGrid(PriceEntryCore::readNumber(m_lineEdit->text()));
}

void ButtonLine::slotPlus() { m_core.step(1); }
void ButtonLine::slotMinus() { m_core.step(-1); }

void ButtonLine::slotEditFinished() { m_core.editFinished(); }

void ButtonLine::slotTextChanged(const QString& text)
{
    m_core.textChanged(text);
    double value = PriceEntryCore::readNumber(text);
    if (notifyChange) emit sigDataChange(value, m_core.precision);
}

void ButtonLine::formatInputs() { m_core.focusLost(); }

bool ButtonLine::eventFilter(QObject* watched, QEvent* event)
{
    int step = 0;
    bool touched = false;
    const bool consumed = handlePriceEditEvent(watched, event, m_lineEdit, m_addBtn, m_subBtn, step, touched);
    if (touched) emit signoChangeprice();
    if (step > 0) slotPlus();
    else if (step < 0) slotMinus();
    return consumed || LineBtnWidget::eventFilter(watched, event);
}

void ButtonLine::enterEvent(QEvent* event)
{
    // Back over the entry: the popup under it stays.
    if (m_lineEdit->isEnabled() && m_lineTip->isVisible()) m_lineTip->stopHideTimer();
    LineBtnWidget::enterEvent(event);
}

void ButtonLine::leaveEvent(QEvent* event)
{
    if (m_core.rule.percentMode) m_lineEdit->setText(PriceEntryCore::completePercent(m_lineEdit->text()));
    if (m_lineEdit->isEnabled() && m_lineTip->isVisible()) m_lineTip->startHideTimer();
    LineBtnWidget::leaveEvent(event);
}

void ButtonLine::resizeEvent(QResizeEvent* event)
{
    LineBtnWidget::resizeEvent(event);
    m_lineTip->resize(width(), 35);
}

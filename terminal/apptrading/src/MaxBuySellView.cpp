#include "MaxBuySellView.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/LableButton.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

#include <cstdlib>

namespace {
constexpr int kTexts[4] = {558, 559, 1029, 1010};
constexpr int kButtonWidth = 60;

// A button is as wide as its number, at most 60: a 60-pixel button beside the first column's
// label reaches into the second column's label on a ticket of the default width.
void fitButton(LableButton* button)
{
    button->ensurePolished();
    const int text = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 4;
    button->setFixedWidth(qMin(kButtonWidth, text));
}
// A figure shortened to thousands is read whole in the button's tool tip.
void showExact(QPushButton* button, qint64 value)
{
    button->setToolTip(QStringLiteral("%L1").arg(value));
}
} // namespace

MaxBuySellView::MaxBuySellView(QWidget* parent)
    : MaxBuySellView(parent, SystemSingleton::getInstance()->getAccountType() == QLatin1String("1"))
{
}

MaxBuySellView::MaxBuySellView(QWidget* parent, bool marginAccount) : QWidget(parent), m_isMarginAccount(marginAccount)
{
    for (int i = 0; i < 4; ++i) {
        m_label[i] = new QLabel(LTranslater::getTranstext(kTexts[i]), this);
        m_label[i]->setObjectName(QStringLiteral("buysellLb"));
        m_btn[i] = new LableButton(this);
        m_btn[i]->setObjectName(QStringLiteral("LabelBtnl"));
        m_btn[i]->setText(QStringLiteral("--"));
        m_btn[i]->setFixedWidth(kButtonWidth);
        connect(m_btn[i], &QPushButton::clicked, this, [this, i] { clicked(i); });
    }
    if (!m_isMarginAccount) {
        for (int i = 2; i < 4; ++i) {
            m_label[i]->hide();
            m_btn[i]->hide();
        }
    }
    setFontIndex(ScreensDpi::getInstance().getCurrentIndex());
}

QString MaxBuySellView::numberText(qint64 value)
{
    if (value < 100000) return QStringLiteral("%L1").arg(value);
    return QStringLiteral("%L1K").arg(value / 1000);
}

void MaxBuySellView::setMaxBuy(qint64 value)
{
    m_value[0] = value;
    m_btn[0]->setText(numberText(value));
    showExact(m_btn[0], value);
    fitButton(m_btn[0]);
}

void MaxBuySellView::setMaxSell(qint64 value)
{
    m_value[1] = value;
    // A short position shows what there is to buy back, without its sign.
    m_btn[1]->setText(value < 0 ? QStringLiteral("%L1").arg(-value) : numberText(value));
    showExact(m_btn[1], std::llabs(value));
    fitButton(m_btn[1]);
}

void MaxBuySellView::setMaxSellUnknown()
{
    m_value[1] = 0;
    m_btn[1]->setText(QStringLiteral("--"));
    m_btn[1]->setToolTip(QString());
    fitButton(m_btn[1]);
}

void MaxBuySellView::setMarginBuy(qint64 value)
{
    m_value[2] = value;
    m_btn[2]->setText(numberText(value));
    showExact(m_btn[2], value);
    fitButton(m_btn[2]);
}

void MaxBuySellView::setLoanSell(qint64 value)
{
    m_value[3] = value;
    m_btn[3]->setText(numberText(value));
    showExact(m_btn[3], value);
    fitButton(m_btn[3]);
}

void MaxBuySellView::setAllText(const QString& text)
{
    for (LableButton* b : m_btn) {
        b->setText(text);
        b->setToolTip(QString());
        fitButton(b);
    }
}

void MaxBuySellView::clicked(int row)
{
    if (m_btn[row]->text() == QLatin1String("--")) return;
    const qint64 v = row == 1 ? std::llabs(m_value[row]) : m_value[row];
    emit SigTextNum(QString::number(v));
}

void MaxBuySellView::setSellKind(int kind)
{
    if (kind == m_sellKind) return;
    m_sellKind = kind;
    if (kind != 0 && kind != 1) return;
    m_label[1]->setText(LTranslater::getTranstext(kind == 0 ? 559 : 1030));
    m_label[1]->adjustSize();
    relayout();
}

void MaxBuySellView::setLoanShown(bool shown)
{
    m_loanShown = shown && m_isMarginAccount;
    if (m_mode == 0) {
        showDefaultRows();
    } else if (m_mode == 1) {
        m_label[3]->hide();
        m_btn[3]->hide();
    } else {
        m_label[3]->setVisible(m_loanShown);
        m_btn[3]->setVisible(m_loanShown);
    }
    relayout();
}

void MaxBuySellView::showBothRows()
{
    m_loanShown = m_loanShown && m_isMarginAccount;
    m_mode = 0;
    showDefaultRows();
    relayout();
}

void MaxBuySellView::showDefaultRows()
{
    showRow(1, true);
    if (m_sellKind != 0) {
        showRow(0, false);
        showRow(2, false);
    } else {
        showRow(0, true);
        showRow(2, m_isMarginAccount);
    }
    showRow(3, m_loanShown);
}

void MaxBuySellView::showBuyRows()
{
    m_mode = 1;
    showRow(3, false);
    showRow(1, m_sellKind != 0);
    showRow(0, m_sellKind == 0);
    showRow(2, m_isMarginAccount && m_sellKind == 0);
    relayout();
}

void MaxBuySellView::showSellRows()
{
    m_mode = 2;
    showRow(0, false);
    showRow(2, false);
    showRow(3, m_loanShown);
    showRow(1, m_sellKind == 0);
    relayout();
}

void MaxBuySellView::placeRow(int row, int x, int y)
{
    m_label[row]->move(x, y);
    m_btn[row]->move(m_label[row]->geometry().right() + m_spacing, y);
}

int MaxBuySellView::centredY() const { return (height() - m_label[0]->height()) / 2; }

void MaxBuySellView::showRow(int row, bool on)
{
    m_label[row]->setVisible(on);
    m_btn[row]->setVisible(on);
}

void MaxBuySellView::relayout()
{
    const int below = [this](int row) { return m_label[row]->geometry().bottom() + 5; }(0);
    if (m_sellKind == 0) {
        if (m_mode == 0) {
            showDefaultRows();
            placeRow(0, 10, 5);
            placeRow(1, width() / 2, 5);
            placeRow(2, 10, below);
            placeRow(3, m_label[1]->x(), m_label[1]->geometry().bottom() + 5);
        } else if (m_mode == 1) {
            if (m_label[2]->isHidden()) placeRow(0, 10, centredY());
            else {
                placeRow(0, 10, 5);
                placeRow(2, 10, m_label[0]->geometry().bottom() + 5);
            }
        } else {
            if (m_label[3]->isHidden()) placeRow(1, 10, centredY());
            else {
                placeRow(1, 10, 5);
                placeRow(3, 10, m_label[1]->geometry().bottom() + 5);
            }
        }
    } else {
        if (m_mode == 0) {
            showDefaultRows();
            placeRow(1, 10, 5);
            placeRow(3, 10, m_label[1]->geometry().bottom() + 5);
        } else if (m_mode == 1) {
            placeRow(1, 10, centredY());
            if (m_label[2]->isVisible()) {
                m_label[2]->hide();
                m_btn[2]->hide();
            }
        } else {
            placeRow(3, 10, centredY());
            if (m_label[1]->isVisible()) {
                m_label[1]->hide();
                m_btn[1]->hide();
            }
        }
    }
}

void MaxBuySellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h1 = m_label[0]->height();
    if (!m_isMarginAccount) {
        placeRow(0, 10, 5);
        if (m_label[0]->isHidden()) placeRow(1, 10, 5);
        else placeRow(1, 10, height() - h1 - 5);
    } else if (LTranslater::lg == LTranslater::English) {
        placeRow(0, 10, 5);
        if (m_label[0]->isHidden()) placeRow(1, 10, 5);
        else placeRow(1, 10, m_label[0]->geometry().bottom() + 5);
        if (m_label[1]->isHidden()) placeRow(2, 10, m_label[0]->geometry().bottom() + 5);
        else placeRow(2, 10, height() - h1 - 5);
    } else {
        placeRow(0, 10, 5);
        if (m_label[0]->isHidden()) placeRow(1, 10, 5);
        else placeRow(1, width() / 2, 5);
        placeRow(2, 10, m_label[0]->geometry().bottom() + 5);
        placeRow(3, m_label[1]->x(), m_label[1]->geometry().bottom() + 5);
    }
}

void MaxBuySellView::setFontIndex(int index)
{
    const int c = ScreensDpi::getInstance().getFontsize(index);
    const double r = ScreensDpi::getInstance().getRealRate(index);
    const QString style = QStringLiteral("font-size:%1px;").arg(c - 1);
    for (int i = 0; i < 4; ++i) {
        m_label[i]->setStyleSheet(style);
        m_btn[i]->setStyleSheet(style);
        m_label[i]->adjustSize();
        m_label[i]->setFixedHeight(c);
        m_btn[i]->setFixedHeight(c);
        fitButton(m_btn[i]);
    }
    if (m_isMarginAccount && LTranslater::lg == LTranslater::English) setFixedHeight(int(r * 5 * 4 + 3 * c));
    else setFixedHeight(int(r * 5 * 3 + 2 * c));
}

void MaxBuySellView::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

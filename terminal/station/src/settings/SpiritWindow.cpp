#include "SpiritWindow.h"

#include "SpiritDelgate.h"
#include "SpiritEdline.h"
#include "SpiritListView.h"
#include "SpiritModel.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {
constexpr int kMaxTyped = 32;
} // namespace

SpiritWindow::SpiritWindow(QWidget* anchor) : QWidget(nullptr), m_anchor(anchor)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);

    m_title = new QLabel(QStringLiteral("%1%2").arg(SystemSingleton::getInstance()->getStationTitle(),
                                                     LTranslater::getTranstext(207)),
                         this);

    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("closeBtn"));
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    m_edit = new SpiritEdline(this);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled);
    m_edit->setFocusPolicy(Qt::StrongFocus);
    // Room for the longest code (a US option's, 21 characters) and a long English name.
    m_edit->setMaxLength(kMaxTyped);
    connect(m_edit, &QLineEdit::textChanged, this, &SpiritWindow::onTextChanged);

    m_delegate = new SpiritDelgate(this);
    m_model = new SpiritModel(this);
    m_list = new SpiritListView(this);
    m_list->setMouseTracking(true);
    m_list->setSpacing(0);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one height: the view then never asks the delegate to measure every row.
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(m_delegate);
    m_list->setModel(m_model);
    connect(m_list, &QListView::doubleClicked, this, &SpiritWindow::onItemDoubleClicked);
    connect(m_delegate, &SpiritDelgate::pressed, m_list, [this](const QModelIndex& index) { m_list->setCurrentIndex(index); });

    setFocusPolicy(Qt::StrongFocus);

    m_emptyLabel = new QLabel(LTranslater::getTranstext(208), this);
    m_emptyLabel->setWindowFlags(m_emptyLabel->windowFlags() | Qt::WindowStaysOnTopHint);
    m_emptyLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_emptyLabel->setStyleSheet(QStringLiteral("background-color:#265187; font-size: 12px; color: #ffffff;"));
    m_emptyLabel->setFixedHeight(26);
    m_emptyLabel->hide();

    updateFontSize();
}

SpiritWindow::~SpiritWindow() = default;

void SpiritWindow::focusEdit()
{
    if (!m_edit->hasFocus()) m_edit->setFocus();
}

void SpiritWindow::updateFontSize()
{
    const ScreensDpi& dpi = ScreensDpi::getInstance();
    const int size = dpi.getFontsize();
    if (size == m_fontSize) return;
    m_fontSize = size;
    const double rate = dpi.getRealRate();
    const QString sheet = QStringLiteral("font-size:%1px").arg(size);
    m_title->setStyleSheet(sheet);
    m_edit->setStyleSheet(sheet);
    m_title->adjustSize();
    m_delegate->initPaintData(rate);
    setFixedSize(static_cast<int>(rate * 250), static_cast<int>(rate * 310));
    m_emptyLabel->setFixedWidth(width() - 10);
}

void SpiritWindow::onTextChanged(const QString& text)
{
    if (!m_shown) return;
    if (text.isEmpty()) {
        hide();
        return;
    }
    StockSearchCache* index = StockSearchCache::getInstance();
    QList<StockSearch> functions;
    for (const StockSearch& entry : index->GetAllFuncStock())
        if (entry.code == text) functions.append(entry);
    QList<StockSearch> results;
    index->matchStockData(text, results, 1);
    for (const StockSearch& entry : qAsConst(functions)) results.prepend(entry);

    const bool any = !results.isEmpty();
    m_emptyLabel->setVisible(!any);
    if (!any) m_emptyLabel->raise();
    m_model->setStockList(std::move(results));
    if (any) m_list->setCurrentIndex(m_model->index(0, 0));
}

void SpiritWindow::send(const QModelIndex& index)
{
    if (index.isValid()) {
        const QVariant value = index.data(Qt::DisplayRole);
        if (value.canConvert<StockSearch>()) FrameManager::getInstance()->FrameManagerSendMessage(value.value<StockSearch>());
    }
    hide();
}

void SpiritWindow::sendCurrentStock()
{
    send(m_list->currentIndex());
}

void SpiritWindow::onItemDoubleClicked(const QModelIndex& index)
{
    send(index);
}

void SpiritWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        hide();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sendCurrentStock();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_list->hasFocus()) {
            m_list->setFocus();
            m_list->forwardKeyPress(event);
        }
        break;
    default:
        if (!m_edit->hasFocus()) {
            m_edit->setFocus();
            m_edit->forwardKeyPress(event);
        }
        break;
    }
    QWidget::keyPressEvent(event);
}

void SpiritWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateFontSize();
    m_edit->clear();
    m_edit->setFocus();
    activateWindow();
    m_shown = true;
    if (m_anchor) {
        const QPoint corner = m_anchor->pos() + QPoint(m_anchor->width(), m_anchor->height());
        move(corner.x() - width(), corner.y() - height());
    }
}

void SpiritWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_shown = false;
}

void SpiritWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const QSize closeHint = m_close->sizeHint();
    m_close->setGeometry(w - closeHint.width(), 0, closeHint.width(), closeHint.height());
    const QSize titleHint = m_title->sizeHint();
    m_title->setGeometry(6, (34 - titleHint.height()) / 2, titleHint.width(), titleHint.height());
    const int editTop = m_title->geometry().bottom() + 1 + 3;
    m_edit->setGeometry(4, editTop, w - 8, m_edit->sizeHint().height());
    const int listTop = m_edit->geometry().bottom() + 1 + 5;
    m_list->setGeometry(3, listTop, w - 6, std::max(0, height() - 3 - listTop));
    m_emptyLabel->setGeometry(m_list->x() + 2, m_list->y() + 1, w - 10, m_emptyLabel->height());
    // One screenful of rows per search; the list fetches more as it scrolls.
    m_model->setBatchSize((m_list->height() + SpiritDelgate::rowHeight - 1) / SpiritDelgate::rowHeight + 1);
}

void SpiritWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(m_borderColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    painter.setBrush(m_bandColor);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, 33)));
}

void SpiritWindow::applyRowColours()
{
    m_delegate->setColours(m_rowText, m_selectedRowText, m_hoverRow, m_selectedRow);
    m_list->viewport()->update();
}

void SpiritWindow::setBorderColor(const QColor& c)
{
    m_borderColor = c;
    update();
}

void SpiritWindow::setBandColor(const QColor& c)
{
    m_bandColor = c;
    update();
}

void SpiritWindow::setRowTextColor(const QColor& c)
{
    m_rowText = c;
    applyRowColours();
}

void SpiritWindow::setSelectedRowTextColor(const QColor& c)
{
    m_selectedRowText = c;
    applyRowColours();
}

void SpiritWindow::setHoverRowColor(const QColor& c)
{
    m_hoverRow = c;
    applyRowColours();
}

void SpiritWindow::setSelectedRowColor(const QColor& c)
{
    m_selectedRow = c;
    applyRowColours();
}

#include <SarvikChartLib/CompleterLine.h>

#include <SarvikChartLib/ICompleterSearch.h>
#include <SarvikChartLib/MyLineEdit.h>
#include <SarvikChartLib/MyListDelgate.h>
#include <SarvikChartLib/MyListModel.h>
#include <SarvikChartLib/MyListView.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

CompleterLine::CompleterLine(QWidget* parent) : QWidget(parent)
{
    m_lineEdit = new MyLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("tradeTlk"));
    m_listView = new MyListView(this);
    m_listView->setObjectName(QStringLiteral("LineList"));
    m_listView->verticalScrollBar()->setObjectName(QStringLiteral("myLineBar"));
    m_listView->setMouseTracking(true);
    m_model = new MyListModel(this);
    m_delegate = new MyListDelgate(this);
    m_listView->setModel(m_model);
    m_listView->setItemDelegate(m_delegate);
    m_lockBtn = new QPushButton(this);
    m_lockBtn->setObjectName(QStringLiteral("LineLock"));
    m_lockBtn->setCheckable(true);
    m_lockBtn->setFocusPolicy(Qt::NoFocus);
    m_notice = new QLabel(LTranslater::getTranstext(9), this);
    m_keyFilter = new ShieldSpritKeyFilter(this);
    m_lineEdit->installEventFilter(m_keyFilter);
    m_listView->installEventFilter(m_keyFilter);
    m_lineEdit->installEventFilter(this);
    m_listView->installEventFilter(this);

    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_lineEdit);
    box->addWidget(m_listView);
    m_listView->setFixedHeight(m_listHeight);
    m_listView->hide();

    connect(m_listView, &QListView::clicked, this, &CompleterLine::ListClicked);
    connect(m_listView, &MyListView::sigInderEnter, this, &CompleterLine::ListClicked);
    connect(m_listView, &MyListView::sigListLeaved, this, &CompleterLine::WidgetLeaved);
    connect(m_lineEdit, &MyLineEdit::sigLineLeaved, this, &CompleterLine::WidgetLeaved);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &CompleterLine::slotTextChanged);
    connect(m_lockBtn, &QPushButton::clicked, this, &CompleterLine::slotBtnClick);

    m_notice->move(0, 0);
    m_notice->raise();
    m_notice->hide();
    m_lockBtn->raise();
    m_lineEdit->setToolTip(LTranslater::getTranstext(8));
    reLoaddpi(ScreensDpi::getInstance().getCurrentIndex());
}

void CompleterLine::reLoaddpi(int scaleIndex)
{
    const QString sheet = QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize(scaleIndex));
    m_lineEdit->setStyleSheet(sheet);
    m_notice->setStyleSheet(sheet);
    m_delegate->loadStyle(ScreensDpi::getInstance().getRealRate(scaleIndex));
}

void CompleterLine::lineSetText(const QString& text)
{
    m_selfWrite = true;
    m_lineEdit->setText(text);
    m_selfWrite = false;
}

void CompleterLine::setLineText(const QString& text) { m_lineEdit->setText(text); }

void CompleterLine::setListShow(bool show)
{
    if (show) {
        m_listView->show();
        setFixedHeight(height() + m_listHeight);
        if (m_notice->x() == 0) m_notice->move(10, m_lineEdit->geometry().bottom() + 50);
        raise();
    } else {
        m_listView->hide();
        if (m_notice->isVisible()) m_notice->hide();
        setFixedHeight(height() - m_listHeight);
    }
}

void CompleterLine::hideList()
{
    if (m_listView->isVisible()) setListShow(false);
}

void CompleterLine::slotTextChanged(const QString& text)
{
    if (text.isEmpty()) {
        hideList();
        return;
    }
    if (m_selfWrite) return;
    if (!m_listView->isVisible()) setListShow(true);
    matchStock();
}

void CompleterLine::matchStock()
{
    const QString query = m_lineEdit->text().trimmed().toUpper();
    QList<CompleterStock> found;
    if (ICompleterSearch* search = ICompleterSearch::getInstance()) search->matchStockData(query, found, 0);
    m_model->setStocks(found);
    m_listView->scrollToTop();
    if (!found.isEmpty()) {
        if (!m_listView->hasFocus()) m_listView->setFocus();
        m_listView->setCurrentIndex(m_model->index(0, 0));
        if (m_notice->isVisible()) m_notice->hide();
    } else if (!m_notice->isVisible()) {
        m_notice->show();
    }
}

void CompleterLine::ListClicked(const QModelIndex& index)
{
    const QString text = index.data(MyListModel::DisplayTextRole).toString();
    if (text.isEmpty()) return;
    const CompleterStock chosen = index.data(Qt::DisplayRole).value<CompleterStock>();
    lineSetText(text);
    if (m_stock.code != chosen.code) m_changed = true;
    m_stock = chosen;
    hideList();
    emit sigStockChange(m_stock);
}

void CompleterLine::WidgetLeaved()
{
    if (m_lineEdit->hasFocus() || m_listView->hasFocus()) return;
    hideList();
    lineSetText(MyListModel::displayText(m_stock));
}

void CompleterLine::setStock(const CompleterStock& stock)
{
    if (stock.kind == CompleterStock::KindIndex) {
        lineSetText(QString()); // the emptied text closes the list
        return;
    }
    m_stock = stock;
    lineSetText(MyListModel::displayText(m_stock));
}

void CompleterLine::ClearFocus()
{
    if (m_lineEdit->hasFocus())
        m_lineEdit->clear();
    else if (m_listView->hasFocus())
        m_listView->clearFocus();
}

void CompleterLine::SetLineEditFocus()
{
    m_lineEdit->setFocus();
    m_lineEdit->selectAll();
}

bool CompleterLine::IsFocus() const { return m_lineEdit->hasFocus(); }

void CompleterLine::SetViewHeight(int h)
{
    if (h == -1) h = 150;
    m_listView->setFixedHeight(h);
    m_listHeight = h;
}

void CompleterLine::setLockShow(bool show) { m_lockBtn->setVisible(show); }

void CompleterLine::slotBtnClick(bool checked)
{
    m_lineEdit->setReadOnly(checked);
    m_lineEdit->setToolTip(LTranslater::getTranstext(checked ? 10 : 8));
}

bool CompleterLine::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == m_lineEdit && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_lineEdit->setFocus();
        if (m_lineEdit->hasSelectedText())
            m_lineEdit->deselect();
        else
            m_lineEdit->selectAll();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(obj, event);

    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_listView->hasFocus()) m_listView->viewKeyPress(key);
        break;
    case Qt::Key_Escape:
        hideList();
        lineSetText(MyListModel::displayText(m_stock));
        m_lineEdit->setFocus();
        m_lineEdit->selectAll();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_lineEdit->hasFocus()) {
            emit sigStockChange(m_stock);
            return true;
        }
        break;
    default:
        if (!m_lineEdit->hasFocus()) {
            m_lineEdit->setFocus();
            m_lineEdit->LineKeyPress(key);
        }
        break;
    }
    return QWidget::eventFilter(obj, event);
}

void CompleterLine::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && m_listView->isVisible() &&
        m_lineEdit->hasFocus()) {
        m_listView->setFocus();
        m_listView->viewKeyPress(event);
    }
    QWidget::keyPressEvent(event);
}

void CompleterLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_listView->isVisible()) m_lineEdit->setFixedSize(width(), height());
    const QRect e = m_lineEdit->geometry();
    const int side = e.height();
    m_lockBtn->setGeometry(e.x() + e.width() - 1 - side, e.y(), side, side);
    m_notice->setFixedSize(width(), 25);
}

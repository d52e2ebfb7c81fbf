#include "RelatedTurbine.h"

#include "NewsKinds.h"

#include "RelatedDelagate.h"
#include "RelatedModel.h"
#include "RelatedTableView.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

RelatedTurbine::RelatedTurbine(QWidget* parent) : BaseStyleWidget(parent)
{
    // What the subscription signals carry across to the channel's thread.
    qRegisterMetaType<std::vector<Market::Quote::InstrumentKey>>("std::vector<Market::Quote::InstrumentKey>");
    qRegisterMetaType<QMap<QString, RTdata>>("QMap<QString,RTdata>");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    bar = new QWidget(this);
    caption = new QLabel(QStringLiteral("%1:").arg(LTranslater::getTranstext(956)), bar);
    title = new QLabel(bar);
    static constexpr int texts[4] = {952, 953, 954, 955};
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new QCheckBox(LTranslater::getTranstext(texts[i]), bar);
        boxes[i]->setChecked(true);
        boxes[i]->setObjectName(QStringLiteral("related"));
    }
    applyFonts();

    relatedModel = new RelatedModel(this);
    delegate = new RelatedDelagate(this);
    tableView = new RelatedTableView(this);
    tableView->setModel(relatedModel);
    tableView->setItemDelegate(delegate);
    tableView->initView();

    auto* top = new QHBoxLayout(bar);
    top->setContentsMargins(5, 0, 0, 5);
    top->setSpacing(0);
    top->addWidget(caption, 0, Qt::AlignVCenter);
    top->addSpacing(5);
    top->addWidget(title, 0, Qt::AlignVCenter);
    top->addSpacing(20);
    for (int i = 0; i < 4; ++i) {
        if (i) top->addSpacing(5);
        top->addWidget(boxes[i], 0, Qt::AlignVCenter);
    }
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(tableView);
    layout->addStretch();
    rowHeight = tableView->verticalHeader()->defaultSectionSize();

    scrollTimer = new QTimer(this);
    for (QCheckBox* b : boxes) connect(b, &QCheckBox::clicked, this, [this] { onCheckClicked(); });
    connect(scrollTimer, &QTimer::timeout, this, [this] { onScrollTimeout(); });
    connect(tableView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        firstShowRow = value;
        if (!scrollTimer->isActive()) scrollTimer->start(settleMs);
    });
    connect(tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { onDoubleClicked(i); });
}

RelatedTurbine::~RelatedTurbine() = default;

void RelatedTurbine::setIntervals(int scrollSettle, int flash)
{
    settleMs = scrollSettle;
    relatedModel->setFlashMs(flash);
}

void RelatedTurbine::applyFonts()
{
    const QString sheet = QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize());
    caption->setStyleSheet(sheet);
    title->setStyleSheet(sheet);
    for (QCheckBox* b : boxes) b->setStyleSheet(sheet);
}

void RelatedTurbine::setStock(const StockSearch& stock)
{
    title->setText(QStringLiteral("%1.%2 %3").arg(stock.code, Utility::exchangeIntToShortName(stock.exchange), stock.name));
    title->adjustSize();
    firstShowRow = settledRow = showRowCount = 0;
    askedCode = stock.exchange == NewsKinds::HongKong ? stock.code : QString();
    if (stock.exchange == NewsKinds::HongKong) {
        clearData();
        emit sigRequest(boxes[0]->isChecked(), boxes[1]->isChecked(), boxes[2]->isChecked(), boxes[3]->isChecked(),
                        stock.code);
        return;
    }
    emit sigIshide(true);
    if (isVisible()) hide();
    clearData();
    if (tableView->isVisible()) tableView->hide();
}

void RelatedTurbine::clearData()
{
    if (relatedModel->rowCount() == 0) return;
    emit sigUnsubMarket(true);
    relatedModel->updata({});
}

void RelatedTurbine::onCheckClicked()
{
    clearData();
    emit sigCheck(boxes[0]->isChecked(), boxes[1]->isChecked(), boxes[2]->isChecked(), boxes[3]->isChecked());
}

void RelatedTurbine::onReturnData(const QList<RTdata>& rows, bool notFound, const QString& code)
{
    // A late answer for the stock shown before would show, and subscribe, its warrants here.
    if (!code.isNull() && code != askedCode) return;
    emit sigIshide(notFound);
    if (notFound)
        hide();
    else
        show();
    relatedModel->updata(rows);
    if (rows.isEmpty()) {
        if (shown) tableView->hide();
        return;
    }
    if (shown) {
        tableView->show();
        if (checkKind == NewsKinds::Warrants) {
            countShowRows();
            updateShowRows();
        }
    }
}

void RelatedTurbine::countShowRows()
{
    const int space = height() - bar->height() - tableView->horizontalHeader()->height();
    showRowCount = rowHeight > 0 && space > 0 ? int(std::ceil(double(space) / rowHeight)) : 0;
}

void RelatedTurbine::updateShowRows()
{
    std::vector<Market::Quote::InstrumentKey> keys;
    QMap<QString, RTdata> rows;
    const int rowTotal = relatedModel->rowCount();
    for (int r = firstShowRow; r < firstShowRow + showRowCount && r < rowTotal; ++r) {
        const RTdata row = relatedModel->index(r, 0).data(RelatedModel::RowRole).value<RTdata>();
        keys.push_back(Utility::convertKey(row.texts[1], NewsKinds::HongKong));
        rows.insert(row.texts[1], row);
    }
    if (!keys.empty()) emit sigSubMarket(keys, rows);
}

void RelatedTurbine::onScrollTimeout()
{
    if (firstShowRow == settledRow) {
        scrollTimer->stop();
        countShowRows();
        updateShowRows();
    }
    settledRow = firstShowRow;
}

void RelatedTurbine::setCheckKind(int kind)
{
    checkKind = kind;
    const bool hasRows = relatedModel->rowCount() > 0;
    if (kind != NewsKinds::Warrants && hasRows) emit sigUnsubMarket(false);
    if (shown && kind == NewsKinds::Warrants && hasRows) {
        countShowRows();
        updateShowRows();
    }
}

void RelatedTurbine::showEvent(QShowEvent* event)
{
    BaseStyleWidget::showEvent(event);
    shown = true;
    if (tableView->isHidden() && relatedModel->rowCount() > 0) tableView->show();
    if (checkKind == NewsKinds::Warrants && relatedModel->rowCount() > 0) {
        countShowRows();
        updateShowRows();
    }
}

void RelatedTurbine::hideEvent(QHideEvent* event)
{
    BaseStyleWidget::hideEvent(event);
    shown = false;
    if (relatedModel->rowCount() > 0) emit sigUnsubMarket(false);
}

void RelatedTurbine::resizeEvent(QResizeEvent* event)
{
    BaseStyleWidget::resizeEvent(event);
    const int fs = ScreensDpi::getInstance().getFontsize();
    bar->setFixedSize(width(), fs + 18);
    tableView->setFixedHeight(qMax(0, height() - bar->height()));
    if (event->size().height() != event->oldSize().height() && shown && checkKind == NewsKinds::Warrants &&
        relatedModel->rowCount() > 0) {
        countShowRows();
        updateShowRows();
    }
}

void RelatedTurbine::onRtnMarket(const QList<RTdata>& rows)
{
    if (!shown || checkKind != NewsKinds::Warrants || relatedModel->rowCount() == 0) return;
    relatedModel->updateRows(firstShowRow, firstShowRow + showRowCount, rows);
}

void RelatedTurbine::onDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= relatedModel->rowCount()) return;
    const RTdata row = index.data(RelatedModel::RowRole).value<RTdata>();
    StockSearch found = StockSearchCache::getInstance()->quickGet(row.texts[1], NewsKinds::HongKong);
    if (found.code.isEmpty()) return;
    found.kind = StockSearch::KindInstrument;
    emit sigMouclick(found);
}

void RelatedTurbine::reLoaddpi()
{
    tableView->reLoaddpi();
    applyFonts();
}

#include "TimerSpiritWindow.h"

#include "TimerSpiritDelgate.h"
#include "TimerSpiritEdline.h"
#include "TimerSpiritListView.h"
#include "TimerSpiritModel.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/StockSearchCache.h>

#include <SharedGlobals/LTranslater.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int PopupWidth = 250;
constexpr int PopupHeight = 310;
constexpr int kMaxTyped = 32;
}  // namespace

TimerSpiritWindow::TimerSpiritWindow(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(PopupWidth, PopupHeight);
    titleLabel = new QLabel(LTranslater::getTranstext(248), this);
    closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    edit = new TimerSpiritEdline(this);
    edit->setStyleSheet(QStringLiteral("background-color:#383f45"));
    // Room for the longest code (a US option's, 21 characters) and a long English name.
    edit->setMaxLength(kMaxTyped);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setFixedWidth(PopupWidth - 8);
    list = new TimerSpiritListView(this);
    delegate = new TimerSpiritDelgate(this);
    model = new TimerSpiritModel(this);
    list->setItemDelegate(delegate);
    list->setModel(model);
    list->setFixedWidth(PopupWidth - 6);
    list->setFixedHeight(PopupHeight - edit->sizeHint().height() - 42);
    // Every row is 26 high: the view then lays out thousands of rows without asking each.
    list->setUniformItemSizes(true);
    catalogue = [](QList<StockSearch>& out) { StockSearchCache::getInstance()->GetAllStockSearch(out); };

    connect(closeBtn, &QPushButton::clicked, this, &QWidget::hide);
    connect(edit, &QLineEdit::textChanged, this, &TimerSpiritWindow::searchStocks);
    connect(delegate, &TimerSpiritDelgate::pressed, this, &TimerSpiritWindow::onItemPressed);
    connect(list, &QAbstractItemView::doubleClicked, this, &TimerSpiritWindow::onItemDoubleClicked);
}

TimerSpiritWindow::~TimerSpiritWindow() = default;

void TimerSpiritWindow::loadCatalogue()
{
    // A new list, not the old one cleared: the model may still show rows of the old one.
    records = std::make_shared<QList<StockSearch>>();
    keys.clear();
    haveLast = false;
    lastHits.clear();
    if (catalogue) catalogue(*records);
    keys.reserve(std::size_t(records->size()));
    for (int i = 0; i < records->size(); ++i) {
        const StockSearch& s = records->at(i);
        if (s.kind != StockSearch::KindInstrument) continue;
        keys.push_back({i, s.code.toUpper(), s.name.toUpper(), s.shortName.toUpper()});
    }
    loaded = true;
}

std::vector<int> TimerSpiritWindow::matchPositions(const QString& text)
{
    if (!loaded) loadCatalogue();
    const QString key = text.trimmed().toUpper();
    // The first field holding the key decides; exact when it is the key's length.
    auto test = [&key](const Entry& e) {
        const QString* field = nullptr;
        if (e.code.contains(key))
            field = &e.code;
        else if (e.name.contains(key))
            field = &e.name;
        else if (e.abbreviation.contains(key))
            field = &e.abbreviation;
        if (!field) return Field::None;
        return field->size() == key.size() ? Field::Whole : Field::Short;
    };
    std::vector<int> hits;
    std::vector<int> exact;
    std::vector<int> partial;
    auto visit = [&](int entry) {
        const Field f = test(keys[std::size_t(entry)]);
        if (f == Field::None) return;
        hits.push_back(entry);
        (f == Field::Whole ? exact : partial).push_back(keys[std::size_t(entry)].index);
    };
    if (haveLast && key.contains(lastKey)) {
        hits.reserve(lastHits.size());
        for (int entry : lastHits) visit(entry);
    } else {
        for (int entry = 0; entry < int(keys.size()); ++entry) visit(entry);
    }
    haveLast = true;
    lastKey = key;
    lastHits = std::move(hits);
    // Each exact match goes in front, so the last one of the catalogue leads.
    std::vector<int> result;
    result.reserve(exact.size() + partial.size());
    result.insert(result.end(), exact.rbegin(), exact.rend());
    result.insert(result.end(), partial.begin(), partial.end());
    return result;
}

QList<StockSearch> TimerSpiritWindow::match(const QString& text)
{
    const std::vector<int> positions = matchPositions(text);
    QList<StockSearch> result;
    result.reserve(int(positions.size()));
    for (int p : positions) result.append(records->at(p));
    return result;
}

void TimerSpiritWindow::searchStocks(const QString& text)
{
    if (!shown || text.isEmpty()) return;
    std::vector<int> positions = matchPositions(text);
    const bool any = !positions.empty();
    model->setRows(records, std::move(positions));
    if (any) list->setCurrentIndex(model->index(0, 0));
}

void TimerSpiritWindow::onItemPressed(const QModelIndex& index)
{
    list->setCurrentIndex(index);
}

void TimerSpiritWindow::onItemDoubleClicked(const QModelIndex& index)
{
    choose(index);
}

void TimerSpiritWindow::chooseCurrent()
{
    choose(list->currentIndex());
}

void TimerSpiritWindow::choose(const QModelIndex& index)
{
    if (index.isValid()) {
        const StockSearch s = index.data(Qt::DisplayRole).value<StockSearch>();
        LocalMemoryCache::getInstance()->getOverlyingStockCache()->addKey(s.code, s.exchange);
    }
    hide();
}

void TimerSpiritWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A fresh catalogue per opening: instruments may have been loaded since the last one.
    loadCatalogue();
    edit->clear();
    edit->setFocus();
    activateWindow();
    shown = true;
}

void TimerSpiritWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    shown = false;
    emit sendClose();
}

void TimerSpiritWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        hide();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        chooseCurrent();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!list->hasFocus()) {
            list->setFocus();
            list->handleKey(event);
        }
        break;
    default:
        if (!edit->hasFocus()) {
            edit->setFocus();
            edit->handleKey(event);
        }
        break;
    }
    QWidget::keyPressEvent(event);
}

void TimerSpiritWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(QColor(19, 22, 24), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    p.setBrush(QColor(44, 50, 55));
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, 33)));
}

void TimerSpiritWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    closeBtn->move(width() - closeBtn->sizeHint().width(), 0);
    titleLabel->move(6, (34 - titleLabel->sizeHint().height()) / 2);
    edit->move(4, 38);
    list->move(3, edit->sizeHint().height() + 40);
}

#include "SarvikQuoteMenu.h"

#include "FirstTierWidget.h"
#include "HoverTierWidget.h"
#include "SecondTierWidget.h"
#include "ThirdTierWidget.h"
#include "TierHeight.h"

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/Log.h>

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTransform>
#include <QVBoxLayout>

namespace {

using QV::Base::Common::Log;

const QString& selfGroupKey()
{
    static const QString key = QStringLiteral("SarvikSelfGroup");
    return key;
}

QString fromNode(const BlockItemPtr& node)
{
    return node ? QString::fromStdString(node->m_BlockName) : QString();
}

} // namespace

SarvikQuoteMenu::SarvikQuoteMenu(QWidget*, TreeSource tree, IQuoteDataCenter* centre) : treeSource(std::move(tree))
{
    qRegisterMetaType<BlockItemPtr>("BlockItemPtr");
    qRegisterMetaType<Market::Quote::Exchange>("Market::Quote::Exchange");
    qRegisterMetaType<Market::Quote::Exchange>("Exchange");
    if (!treeSource) treeSource = [] { return StockDataCenter::getInstance()->getBlockItemPtr(); };
    setMouseTracking(true);
    if (centre) {
        // The refresh comes on the loading thread; the menu works on the GUI thread.
        auto g = gate;
        basicConnection = centre->sigBasicInfoRefresh.connect([this, g](int exchange) {
            std::lock_guard<std::mutex> lock(g->mutex);
            if (g->open) QMetaObject::invokeMethod(this, [this, exchange] { basicChanged(exchange); }, Qt::QueuedConnection);
        });
    }
    tierHeight() = ScreensDpi::getInstance().getFontsize() + 18;

    firstLayout = new QHBoxLayout;
    firstLayout->setContentsMargins(0, 0, 5, 0);
    firstLayout->setSpacing(0);
    secondLayout = new QHBoxLayout;
    secondLayout->setContentsMargins(0, 0, 0, 0);
    secondLayout->setSpacing(0);

    arrow = new QLabel;
    arrow->setMouseTracking(true);
    arrow->setFixedSize(18, 8);
    arrow->setObjectName(QStringLiteral("downLabel"));
    arrow->hide();

    secondRow = new QWidget(this);
    secondRow->setMouseTracking(true);
    secondRow->setObjectName(QStringLiteral("secondTierWidget"));
    auto* rowLayout = new QHBoxLayout(secondRow);
    // Blocks that do not fit go to the overflow: the row never asks for their width.
    rowLayout->setSizeConstraint(QLayout::SetNoConstraint);
    rowLayout->setContentsMargins(0, 0, 5, 0);
    rowLayout->setSpacing(0);
    rowLayout->addLayout(secondLayout);
    rowLayout->addStretch();
    rowLayout->addWidget(arrow, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(firstLayout);
    column->addWidget(secondRow);

    const QPixmap picture(QStringLiteral(":/Images/rightShrink.png"));
    plainIcon = QIcon(picture);
    turnedIcon = QIcon(picture.transformed(QTransform().rotate(180), Qt::SmoothTransformation));
    sideButton = new QPushButton;
    sideButton->setObjectName(QStringLiteral("sidePanelBtn"));
    sideButton->setIcon(plainIcon);
    sideButton->setFocusPolicy(Qt::NoFocus);
    connect(sideButton, &QPushButton::clicked, this, &SarvikQuoteMenu::onBtnClicked);

    setFixedHeight(2 * tierHeight());

    thirdTier = new ThirdTierWidget;
    hoverTier = new HoverTierWidget;
    thirdTier->installEventFilter(this);
    hoverTier->installEventFilter(this);
    connect(thirdTier, &ThirdTierWidget::sigmPressed, this,
            [this](QString key, int position, int block) { onThirdTierPressed(key, position, block); });
    connect(thirdTier, &ThirdTierWidget::sigTitlePressed, this, [this](QString name) { onSecondTierPressed(name); });
    connect(hoverTier, &HoverTierWidget::sigHover, this, [this](bool leaf, QString key) { onHoverChanged(leaf, key); });
    connect(hoverTier, &HoverTierWidget::sigmPressed, this, [this](QString key) { onSecondTierPressed(key); });
    thirdTier->hide();
    hoverTier->hide();

    const QString ini = SettingSingleton::getInstance()->getCurrentUserIni();
    if (!ini.isEmpty()) {
        QString key = selfGroupKey();
        selfExchange = exchangeOfGroupPosition(Utility::getOptionGroup(ini, key));
    }

    initTiers();
}

SarvikQuoteMenu::~SarvikQuoteMenu()
{
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->open = false;
    }
    basicConnection.disconnect();
    const int group = selfExchange == 6 ? 3 : selfExchange == 7 ? 1 : selfExchange == 9 ? 2 : 0;
    const QString ini = SettingSingleton::getInstance()->getCurrentUserIni();
    QString key = selfGroupKey();
    // Written once, here: the choice in between lives in the menu.
    if (!ini.isEmpty()) Utility::saveOptionGroup(ini, key, group);
    delete thirdTier;
    delete hoverTier;
    // The side-panel button is in a layout only once the first row was built.
    if (!sideButton->parent()) delete sideButton;
}

int SarvikQuoteMenu::exchangeOfGroupPosition(int position)
{
    switch (position) {
    case 1: return 7;
    case 2: return 9;
    case 3: return 6;
    }
    return 0;
}

int SarvikQuoteMenu::positionOfExchange(int exchange)
{
    switch (exchange) {
    case 7: return 1;
    case 9: return 2;
    case 6: return 3;
    }
    return 0;
}

void SarvikQuoteMenu::rebuildMarkets(const BlockItemPtr& root)
{
    markets.clear();
    TierItem watch;
    watch.key = LTranslater::getTranstext(386);
    markets.append(watch);
    if (!root) return;
    for (const BlockItemPtr& child : root->m_Childs) {
        TierItem m;
        m.key = fromNode(child);
        m.block = child;
        markets.append(m);
    }
}

void SarvikQuoteMenu::initTiers()
{
    rebuildMarkets(treeSource());
    if (markets.size() <= 1) return;
    buildSecondTier(1, true);
    buildFirstTierWidgets();
    buildSecondTierWidgets();
    sendCurrentBlock(true);
}

void SarvikQuoteMenu::buildSecondTier(int market, bool chooseDefaults)
{
    if (market < 0 || market >= markets.size()) return;
    markets[market].selected = true;
    blocks.clear();
    if (markets[market].block) {
        for (const BlockItemPtr& child : markets[market].block->m_Childs) {
            SecondTierItem b;
            b.key = b.text = fromNode(child);
            b.block = child;
            for (const BlockItemPtr& grand : child->m_Childs) {
                TierItem t;
                t.key = t.text = fromNode(grand);
                t.block = grand;
                b.children.append(t);
            }
            blocks.append(b);
        }
    }
    if (chooseDefaults) {
        if (blocks.isEmpty()) {
            blockIndex = -1;
            subBlockIndex = -1;
        } else {
            blocks[0].selected = true;
            blockIndex = 0;
            if (!blocks[0].children.isEmpty()) {
                blocks[0].children[0].selected = true;
                subBlockIndex = 0;
            } else {
                subBlockIndex = -1;
            }
        }
    } else {
        // A reload may have left fewer blocks or sub-blocks than the indices point at.
        if (blockIndex >= blocks.size()) blockIndex = blocks.isEmpty() ? -1 : blocks.size() - 1;
        if (blockIndex >= 0) {
            const int children = blocks[blockIndex].children.size();
            if (subBlockIndex >= children) subBlockIndex = children == 0 ? -1 : children - 1;
            if (children > 0 && subBlockIndex < 0) subBlockIndex = 0;
        } else {
            subBlockIndex = -1;
        }
    }
}

void SarvikQuoteMenu::buildFirstTierWidgets()
{
    for (FirstTierWidget* b : firstButtons) b->deleteLater();
    firstButtons.clear();
    while (firstLayout->count() > 0) delete firstLayout->takeAt(0);
    for (int i = 0; i < markets.size(); ++i) {
        const QString icon = i <= 1 ? QStringLiteral(":/Images/ch.png")
                             : i == 2 ? QStringLiteral(":/Images/hk.png")
                                      : QStringLiteral(":/Images/us.png");
        auto* b = new FirstTierWidget(markets[i].key, icon);
        connect(b, &FirstTierWidget::sigPressed, this, [this](QString name) { onFirstTierPressed(name); });
        firstLayout->addWidget(b);
        firstButtons.append(b);
    }
    if (firstButtons.size() > 1) firstButtons[1]->setPressed(true);
    firstLayout->addStretch();
    firstLayout->addWidget(sideButton);
}

void SarvikQuoteMenu::clearSecondRow()
{
    for (SecondTierWidget* b : secondButtons) delete b;
    secondButtons.clear();
    for (SecondTierWidget* b : overflow) delete b;
    overflow.clear();
    while (secondLayout->count() > 0) delete secondLayout->takeAt(0);
}

void SarvikQuoteMenu::buildSecondTierWidgets()
{
    clearSecondRow();
    for (const SecondTierItem& b : blocks) {
        auto* w = new SecondTierWidget(b.key, b.children.isEmpty());
        connect(w, &SecondTierWidget::sigmPressed, this, [this](QString name) { onSecondTierPressed(name); });
        connect(w, &SecondTierWidget::sigClicked, this, [this](QString name) { onSecondTierDropDown(name); });
        secondLayout->addWidget(w);
        secondButtons.append(w);
    }
    if (!secondButtons.isEmpty()) secondButtons[0]->setPressed(true);
}

void SarvikQuoteMenu::relayoutSecondTier()
{
    overflowFrom = -1;
    const int limit = width();
    int running = arrow->width() + 5;
    for (int i = 0; i < secondButtons.size(); ++i) {
        running += secondButtons[i]->width();
        // The first that does not fit starts the overflow; the ones before it fit with the
        // arrow beside them and stay. Moving the one before as well emptied the row of a
        // market whose second block did not fit, leaving only the arrow.
        if (running > limit) {
            overflowFrom = i;
            break;
        }
    }
    // The first button alone too wide: nothing moves.
    if (overflowFrom == 0) overflowFrom = -1;
    if (overflowFrom < 0) {
        if (overflow.isEmpty()) {
            arrow->hide();
            return;
        }
        while (!overflow.isEmpty()) {
            auto it = overflow.begin();
            SecondTierWidget* b = it.value();
            if (running + b->width() > limit) {
                overflowFrom = it.key();
                arrow->show();
                return;
            }
            arrow->hide();
            running += b->width();
            secondLayout->addWidget(b);
            secondButtons.append(b);
            b->show();
            overflow.erase(it);
        }
        arrow->hide();
        return;
    }
    for (int i = secondButtons.size() - 1; i >= overflowFrom; --i) {
        SecondTierWidget* b = secondButtons.takeAt(i);
        secondLayout->removeWidget(b);
        b->hide();
        overflow.insert(i, b);
    }
    arrow->show();
}

void SarvikQuoteMenu::onFirstTierPressed(const QString& name)
{
    int found = -1;
    for (int i = 0; i < markets.size(); ++i)
        if (markets[i].key == name) found = i;
    if (marketIndex >= 0 && marketIndex < markets.size()) markets[marketIndex].selected = false;
    if (marketIndex >= 0 && marketIndex < firstButtons.size()) firstButtons[marketIndex]->setPressed(false);
    for (SecondTierWidget* b : overflow) delete b;
    overflow.clear();
    if (found < 0) {
        if (marketIndex >= 0 && marketIndex < firstButtons.size()) firstButtons[marketIndex]->setPressed(true);
        return;
    }
    marketIndex = found;
    if (found < firstButtons.size()) firstButtons[found]->setPressed(true);
    if (found >= 1) {
        buildSecondTier(found, true);
        buildSecondTierWidgets();
        relayoutSecondTier();
        sendCurrentBlock(true);
        return;
    }
    markets[0].selected = true;
    blocks.clear();
    for (int text : {387, 160, 162, 367}) {
        SecondTierItem g;
        g.key = g.text = LTranslater::getTranstext(text);
        blocks.append(g);
    }
    subBlockIndex = -1;
    clearSecondRow();
    for (const SecondTierItem& g : blocks) {
        auto* w = new SecondTierWidget(g.key, true);
        connect(w, &SecondTierWidget::sigmPressed, this, [this](QString n) { onSecondTierPressed(n); });
        secondLayout->addWidget(w);
        secondButtons.append(w);
    }
    blockIndex = positionOfExchange(selfExchange);
    setSecondTierPressed(blockIndex, true);
    relayoutSecondTier();
    emit sigSelfpress(static_cast<Market::Quote::Exchange>(selfExchange));
}

int SarvikQuoteMenu::findBlock(const QString& name) const
{
    for (int i = 0; i < blocks.size(); ++i)
        if (blocks[i].key == name) return i;
    return -1;
}

void SarvikQuoteMenu::onSecondTierPressed(const QString& name)
{
    const int found = findBlock(name);
    if (marketIndex == 0) {
        if (found < 0) return;
        setSecondTierPressed(blockIndex, false);
        blockIndex = found;
        setSecondTierPressed(found, true);
        subBlockIndex = -1;
        selfExchange = exchangeOfGroupPosition(found);
        emit sigSelfpress(static_cast<Market::Quote::Exchange>(selfExchange));
        return;
    }
    if (hoverTier->isVisible()) {
        hoverTier->clearFocus();
        if (!thirdTier->isVisible()) hoverTier->hide();
    }
    if (found < 0) return;
    setSecondTierPressed(blockIndex, false);
    blockIndex = found;
    setSecondTierPressed(found, true);
    SecondTierItem& b = blocks[found];
    if (b.children.isEmpty()) {
        setSecondTierText(name);
        subBlockIndex = -1;
    } else {
        int chosen = -1;
        for (int i = 0; i < b.children.size(); ++i)
            if (b.children[i].selected) {
                chosen = i;
                break;
            }
        if (chosen >= 0) {
            subBlockIndex = chosen;
            setSecondTierText(b.children[chosen].key);
        } else {
            setSecondTierText(name);
            subBlockIndex = 0;
            clearThirdTierSelection();
            blocks[found].children[0].selected = true;
            thirdTier->resetSelection();
        }
    }
    sendCurrentBlock(true);
}

void SarvikQuoteMenu::onSecondTierDropDown(const QString& name)
{
    const int found = findBlock(name);
    if (found < 0) return;
    thirdTier->showItems(found, found == blockIndex, name, blocks[found].children);
}

void SarvikQuoteMenu::onThirdTierPressed(const QString& name, int position, int blockPosition)
{
    if (blockPosition < 0 || blockPosition >= blocks.size()) return;
    if (position < 0 || position >= blocks[blockPosition].children.size()) return;
    subBlockIndex = position;
    thirdTier->clearFocus();
    thirdTier->hide();
    if (hoverTier->isVisible()) hoverTier->hide();
    if (blockPosition != blockIndex) {
        setSecondTierPressed(blockIndex, false);
        blockIndex = blockPosition;
        setSecondTierPressed(blockPosition, true);
    }
    clearThirdTierSelection();
    blocks[blockIndex].children[position].selected = true;
    setSecondTierText(name);
    sendCurrentBlock(true);
}

void SarvikQuoteMenu::onHoverChanged(bool leaf, const QString& name)
{
    if (!leaf)
        onSecondTierDropDown(name);
    else if (thirdTier->isVisible())
        thirdTier->hide();
}

void SarvikQuoteMenu::onBtnClicked()
{
    sideState = !sideState;
    emit sigBtnClicked(sideState);
}

void SarvikQuoteMenu::setBtnState(bool expanded)
{
    sideState = expanded;
    sideButton->setIcon(expanded ? plainIcon : turnedIcon);
}

void SarvikQuoteMenu::sendCurrentBlock(bool flag)
{
    if (marketIndex < 0 || marketIndex >= markets.size()) return;
    QString path = QStringLiteral("|") + markets[marketIndex].key;
    BlockItemPtr node;
    if (blockIndex < 0) {
        node = markets[marketIndex].block;
    } else {
        if (blockIndex >= blocks.size()) return;
        const SecondTierItem& b = blocks[blockIndex];
        path += QStringLiteral("|") + b.key;
        if (b.children.isEmpty()) {
            node = b.block;
        } else {
            if (subBlockIndex < 0 || subBlockIndex >= b.children.size()) return;
            path += QStringLiteral("|") + b.children[subBlockIndex].key;
            node = b.children[subBlockIndex].block;
        }
    }
    if (!node) return;
    emit sigBlockChanged(path, node, flag);
}

void SarvikQuoteMenu::setSecondTierPressed(int position, bool on)
{
    if (position < 0 || position >= blocks.size()) return;
    blocks[position].selected = on;
    if (position < secondButtons.size()) {
        secondButtons[position]->setPressed(on);
    } else {
        if (SecondTierWidget* b = overflow.value(position)) b->setPressed(on);
        hoverTier->setItemSelected(blocks[position].key, on);
    }
}

void SarvikQuoteMenu::setSecondTierText(const QString& name)
{
    if (blockIndex < 0 || blockIndex >= blocks.size()) return;
    if (blockIndex < secondButtons.size()) secondButtons[blockIndex]->setText(name);
    else if (SecondTierWidget* b = overflow.value(blockIndex)) b->setText(name);
    blocks[blockIndex].text = name;
}

void SarvikQuoteMenu::clearThirdTierSelection()
{
    if (blockIndex < 0 || blockIndex >= blocks.size()) return;
    for (TierItem& c : blocks[blockIndex].children)
        if (c.selected) {
            c.selected = false;
            return;
        }
}

void SarvikQuoteMenu::basicChanged(int exchange)
{
    if (Log::isInfoEnabled(""))
        Log::info("", "SarvikQuoteMenu", __PRETTY_FUNCTION__, __LINE__, "SarvikQuoteMenu onBasicInfoRefresh start");
    const BlockItemPtr root = treeSource();
    if (!root) return;
    rebuildMarkets(root);
    const bool current = (marketIndex == 1 && (exchange == 5 || exchange == 6)) || (marketIndex == 2 && exchange == 7) ||
                         (marketIndex == 3 && exchange >= 9 && exchange <= 12);
    if (!current) return;
    buildSecondTier(marketIndex, false);
    sendCurrentBlock(false);
}

void SarvikQuoteMenu::reLoaddpi()
{
    const int font = ScreensDpi::getInstance().getFontsize();
    tierHeight() = font + 18;
    setFixedHeight(2 * tierHeight());
    for (FirstTierWidget* b : firstButtons) b->setFontSize(font + 2);
    for (SecondTierWidget* b : secondButtons) b->setFontSize(font + 2);
    for (SecondTierWidget* b : overflow) b->setFontSize(font + 2);
    thirdTier->setFontSize(font + 2);
    hoverTier->setFontSize(font + 2);
    secondRow->setFixedSize(width(), tierHeight());
}

bool SarvikQuoteMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == thirdTier && thirdTier->isVisible()) {
            if (hoverTier->isVisible()) hoverTier->hide();
            thirdTier->hide();
        } else if (watched == hoverTier && hoverTier->isVisible() && !thirdTier->isVisible()) {
            hoverTier->hide();
        }
    }
    return BaseStyleWidget::eventFilter(watched, event);
}

void SarvikQuoteMenu::resizeEvent(QResizeEvent* event)
{
    BaseStyleWidget::resizeEvent(event);
    secondRow->setFixedSize(width(), tierHeight());
    if (event->size().width() != event->oldSize().width()) relayoutSecondTier();
}

void SarvikQuoteMenu::mouseMoveEvent(QMouseEvent* event)
{
    BaseStyleWidget::mouseMoveEvent(event);
    const QPoint inRow = event->pos() - QPoint(0, tierHeight());
    if (arrow->isVisible() && arrow->geometry().contains(inRow)) {
        if (overflowFrom != -1 && !hoverTier->isVisible()) {
            QList<TierItem> entries;
            for (int i = overflowFrom; i < blocks.size(); ++i) entries.append(blocks[i]);
            hoverTier->setItems(entries);
            hoverTier->move(event->globalPos());
            hoverTier->show();
            hoverTier->raise();
            hoverTier->activateWindow();
            hoverTier->setFocus();
        }
        return;
    }
    if (hoverTier->isVisible()) hoverTier->hide();
}

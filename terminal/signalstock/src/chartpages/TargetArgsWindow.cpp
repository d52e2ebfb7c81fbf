#include "TargetArgsWindow.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/TargetArgBLL.h>

#include <SarvikChartLib/ShieldSpritKeyFilter.h>

#include <SharedGlobals/LTranslater.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>

namespace {
constexpr int kSaveFailedText = 9170;
}

TargetArgsWindow::TargetArgsWindow(TargetTypeEnum k, const QString& tag, int width, int height)
    : BaseWindow(nullptr), kind(k)
{
    static const int registered = qRegisterMetaType<TargetTypeEnum>("TargetTypeEnum");
    (void)registered;
    const auto& defs = TargetArgCache::lines(kind);
    typeKey = defs.empty() ? QString() : QString::fromLatin1(defs.front().typeText);
    setFixedSize(width, height);
    setTitle(QStringLiteral("[%1]").arg(tag) + LTranslater::getTranstext(353));
    hideMinAndMax();
    keyFilter = new ShieldSpritKeyFilter(this);
    auto* content = new QWidget(this);
    grid = new QGridLayout(content);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    setContentWidget(content);
}

TargetArgsWindow::~TargetArgsWindow() = default;

QSpinBox* TargetArgsWindow::addSpinBox(int row, int column)
{
    auto* box = new QSpinBox(grid->parentWidget());
    box->setMaximum(999);
    box->installEventFilter(keyFilter);
    grid->addWidget(box, row, column);
    boxes.push_back(box);
    return box;
}

QLabel* TargetArgsWindow::addLabel(const QString& text, int row, int column, bool named)
{
    auto* label = new QLabel(text, grid->parentWidget());
    if (named) label->setObjectName(QStringLiteral("lightBuleLabel"));
    grid->addWidget(label, row, column);
    return label;
}

QWidget* TargetArgsWindow::addSwatch(int row, int column)
{
    auto* swatch = new QWidget(grid->parentWidget());
    swatch->setFixedSize(70, 20);
    swatch->setAutoFillBackground(true);
    grid->addWidget(swatch, row, column);
    swatchList.push_back(swatch);
    return swatch;
}

void TargetArgsWindow::paint(QWidget* swatch, const QColor& color)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, color);
    swatch->setPalette(palette);
}

QList<TargetArg> TargetArgsWindow::cachedArgs(TargetTypeEnum kind)
{
    TargetArgCache* cache = LocalMemoryCache::getInstance()->getTargetCache();
    return cache ? cache->copyTargetArg(kind) : QList<TargetArg>();
}

void TargetArgsWindow::finish(int buttonRow, int columnSpan)
{
    const QList<TargetArg> args = cachedArgs(kind);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int line = boxLine(int(i), args);
        if (line < 0 || line >= args.size()) continue;
        boxes[i]->setValue(args[line].value);
        if (i < swatchList.size()) paint(swatchList[i], args[line].color);
    }
    error = new QLabel(grid->parentWidget());
    error->setObjectName(QStringLiteral("targetArgErrorLbl"));
    error->setWordWrap(true);
    error->hide();
    grid->addWidget(error, buttonRow, 0, 1, columnSpan);
    auto* buttons = new QHBoxLayout();
    resetBtn = new QPushButton(LTranslater::getTranstext(356), grid->parentWidget());
    resetBtn->setObjectName(QStringLiteral("lightBuleBtn"));
    confirmBtn = new QPushButton(LTranslater::getTranstext(357), grid->parentWidget());
    confirmBtn->setObjectName(QStringLiteral("lightBuleBtn"));
    buttons->addWidget(resetBtn);
    buttons->addWidget(confirmBtn);
    grid->addLayout(buttons, buttonRow + 1, 0, 1, columnSpan, Qt::AlignHCenter | Qt::AlignVCenter);
    confirmBtn->setDefault(true);
    confirmBtn->setFocus();
    connect(confirmBtn, &QPushButton::clicked, this, &TargetArgsWindow::applyArgs);
    connect(resetBtn, &QPushButton::clicked, this, &TargetArgsWindow::restoreDefaults);
}

bool TargetArgsWindow::store(const std::vector<int>& values)
{
    TargetArgBLL* table = LocalMemoryCache::getInstance()->getTargetArgBLL();
    const QList<TargetArg> before = cachedArgs(kind);
    std::size_t written = 0;
    bool ok = table != nullptr;
    for (; ok && written < bindings.size(); ++written) {
        if (values[written] < 0) continue;
        ok = table->setUserArg(typeKey, bindings[written].lineKey, bindings[written].defaultValue, values[written]);
        if (!ok) break;
    }
    if (ok) return true;
    // Put back the rows this attempt did write, so the table stays as the cache has it.
    for (std::size_t i = 0; table && i < written; ++i) {
        const int line = boxLine(int(i), before);
        if (values[i] >= 0 && line >= 0 && line < before.size())
            table->setUserArg(typeKey, bindings[i].lineKey, bindings[i].defaultValue, before[line].value);
    }
    return false;
}

void TargetArgsWindow::failed()
{
    error->setText(LTranslater::getTranstext(kSaveFailedText));
    error->show();
}

void TargetArgsWindow::applyArgs()
{
    const QList<TargetArg> args = cachedArgs(kind);
    std::vector<int> values(bindings.size(), -1);
    std::vector<int> lines(bindings.size(), -1);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const int line = boxLine(int(i), args);
        if (line < 0 || line >= args.size()) continue;
        lines[i] = line;
        values[i] = bindings[i].box->value();
    }
    if (!store(values)) {
        failed();
        return;
    }
    TargetArgCache* cache = LocalMemoryCache::getInstance()->getTargetCache();
    for (std::size_t i = 0; cache && i < bindings.size(); ++i)
        if (lines[i] < 0) continue;
        else if (namePattern.isEmpty()) cache->setArgValue(kind, lines[i], values[i]);
        else cache->setArgValue(kind, lines[i], values[i], namePattern.arg(values[i]));
    error->hide();
    emit sendTargetEnumChanged(kind);
    close();
}

void TargetArgsWindow::restoreDefaults()
{
    std::vector<int> values;
    for (const Binding& b : bindings) values.push_back(b.defaultValue);
    if (!store(values)) {
        failed();
        return;
    }
    if (TargetArgCache* cache = LocalMemoryCache::getInstance()->getTargetCache()) {
        switch (kind) {
        case TargetMA: cache->setDefaultMA(); break;
        case TargetBOLL: cache->setDefaultBOLL(); break;
        case TargetMAVOL: cache->setDefaultMAVOL(); break;
        case TargetKDJ: cache->setDefaultKDJ(); break;
        case TargetMACD: cache->setDefaultMACD(); break;
        case TargetRSI: cache->setDefaultRSI(); break;
        }
    }
    error->hide();
    emit sendTargetEnumChanged(kind);
    close();
}

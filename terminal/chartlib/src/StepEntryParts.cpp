#include "StepEntryParts.h"

#include <SarvikChartLib/ShieldSpritKeyFilter.h>

namespace StepEntryParts {

namespace {
QPushButton* makeStepButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::ArrowCursor);
    b->setObjectName(QStringLiteral("numBtn"));
    b->setFixedWidth(0); // hidden until the first layout
    return b;
}

} // namespace

Parts build(QWidget* parent)
{
    Parts p;
    p.add = makeStepButton(QStringLiteral("+"), parent);
    p.sub = makeStepButton(QStringLiteral("-"), parent);
    p.filter = new ShieldSpritKeyFilter(parent);
    p.entry = new QLineEdit(parent);
    p.entry->setObjectName(QStringLiteral("cnumEdit"));
    p.entry->installEventFilter(p.filter);
    p.entry->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    p.entry->setAttribute(Qt::WA_InputMethodEnabled, false);
    p.entry->setContextMenuPolicy(Qt::NoContextMenu);
    p.entry->setFocusPolicy(Qt::StrongFocus);
    p.row = new QHBoxLayout(parent);
    p.row->setContentsMargins(1, 1, 1, 1);
    p.row->setSpacing(0);
    p.row->addWidget(p.sub);
    p.row->addWidget(p.entry);
    p.row->addWidget(p.add);
    return p;
}

} // namespace StepEntryParts

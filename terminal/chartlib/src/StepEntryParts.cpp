#include "StepEntryParts.h"

#include <SarvikChartLib/ShieldSpritKeyFilter.h>

namespace StepEntryParts {

QPushButton* makeStepButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::ArrowCursor);
    b->setObjectName(QStringLiteral("numBtn"));
    b->setFixedWidth(0); // hidden until the first layout
    return b;
}

QLineEdit* makeEntry(ShieldSpritKeyFilter* filter, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("cnumEdit"));
    e->installEventFilter(filter);
    e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setFocusPolicy(Qt::StrongFocus);
    return e;
}

QHBoxLayout* makeRow(QWidget* parent)
{
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    return row;
}

} // namespace StepEntryParts

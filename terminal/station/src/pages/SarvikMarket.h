#pragma once

#include "pages/PlaceholderPage.h"

// Stand-in for the market overview page (module 2).
class SarvikMarket : public PlaceholderPage {
    Q_OBJECT
public:
    SarvikMarket(QWidget* parent, bool active);
};

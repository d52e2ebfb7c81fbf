#pragma once

#include <SarvikChartLib/BaseDialog.h>

// The contact dialog the menu bar opens: the service telephone numbers. GUI thread.
class ContactWiget : public BaseDialog {
    Q_OBJECT
public:
    ContactWiget();
};

#pragma once

// Gives today's orders and the condition orders their modify windows: the order tables open
// them through a factory so that they need not know the ticket. GUI thread; once is enough.
void installModifyWindows();

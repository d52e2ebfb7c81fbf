#pragma once

class QEvent;
class QLineEdit;
class QObject;
class QWidget;

// The mouse and key handling both price editors share on their line edit and step buttons.
// Returns whether the event is consumed; `step` gets +1 or -1 for a step to take, `touched`
// whether the user began changing the price. GUI thread.
bool handlePriceEditEvent(QObject* watched, QEvent* event, QLineEdit* edit, QWidget* plus, QWidget* minus,
                          int& step, bool& touched);

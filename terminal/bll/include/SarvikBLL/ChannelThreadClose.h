#pragma once

#include <SarvikBLL/Export.h>

class QObject;
class QThread;

// Ends a panel's channel thread without waiting on the web for it. A channel's thread may be
// inside a web request for the service's whole time-out: the owner stops the channel first (so
// the calls queued behind that request are dropped), then closes the thread here. The channel
// (null: none) is deleted on its own thread as that thread ends, never under running code.
// A thread that has ended within `waitMs` stays with its owner; one still inside a call is
// taken from its parent and deletes itself once the call returns.
//
// GUI thread (the thread object's own). True when the thread ended within the wait.
SARVIKBLL_API bool closeChannelThread(QThread* thread, QObject* channel, int waitMs);

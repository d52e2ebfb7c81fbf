#pragma once

typedef void CURL;

// The process's giving up of its web transfers (WebBasisAPI::abandonTransfers). Any thread.
namespace SarvikCoreDetail {

bool transfersAbandoned();
// Sets the mark and shuts down every socket a transfer holds, so that a transfer waiting on a
// silent server wakes at once.
void abandonTransfers();
void resumeTransfers();

// Lets a libcurl handle's transfers be given up: its sockets are known while open, and its
// progress callback ends a transfer that waits without a socket to shut (a name being looked
// up, a connect in progress).
void makeAbandonable(CURL* handle);

} // namespace SarvikCoreDetail

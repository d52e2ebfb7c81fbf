#pragma once

// The FixApi kit's interface as the Apex trade sessions call it. A connection handle names
// one link to an Apex system; a request handle, allocated on a connection, gathers one
// request (node, function code, fields), runs it and holds its answer rows until it is
// released; a message handle names one pushed message and is valid only during the push
// callback that receives it. Texts are NUL-terminated UTF-8. Handles are never reused within
// a process. Every function may be called from any thread; one request handle is used by one
// thread at a time.

#include <cstddef>

#define FIXAPI_API extern "C" __attribute__((visibility("default")))

typedef long HANDLE_CONN;
typedef long HANDLE_SESSION;

// The buffer Fix_Encode works in: a text of at most 63 bytes and its NUL.
#define FIX_ENCODE_BUFFER 64

// Answer codes the kit itself gives (Fix_GetCode) when no answer came: Apex's own codes of
// failure are 0 or below as well, success codes are above 0.
#define FIX_CODE_NO_ANSWER (-9000) // the request has not run
#define FIX_CODE_TIMEOUT (-9001)   // no answer within the kit's answer time-out
#define FIX_CODE_LINK_LOST (-9002) // the link went while the request waited
#define FIX_CODE_NOT_CONNECTED (-9003)

// A push callback: (connection handle, message handle, push code, reserved). Called on the
// connection's own thread, one message at a time; returns true when the message was taken.
// A callback must not call Fix_Close for its own connection.
typedef bool (*FIX_PUSH_CALLBACK)(HANDLE_CONN conn, HANDLE_SESSION msg, long pushCode, void* reserved);

// Counts its callers; non-zero when the kit is ready. Fix_Connect needs a count above 0.
FIXAPI_API int Fix_Initialize();
// Lowers the count; connections stay until Fix_Close.
FIXAPI_API int Fix_Uninitialize();
// Describes the calling application (name, version) and its defaults (application name,
// operation way, two broker parts) to every link made afterwards.
FIXAPI_API int Fix_SetAppInfo(const char* name, const char* version);
FIXAPI_API int Fix_SetDefaultInfo(const char* app, const char* operWay, const char* part1, const char* part2);

// "host@port/tcp": connects within timeoutMs and signs the user on within the kit's answer
// time-out; the handle, 0 on failure.
FIXAPI_API HANDLE_CONN Fix_Connect(const char* address, const char* user, const char* password, long timeoutMs);
// Closes the link and ends its thread; requests waiting on it fail. Non-zero when the
// handle was open.
FIXAPI_API int Fix_Close(HANDLE_CONN conn);
// Non-zero: a lost link is restored by the kit (connect, sign-on and the push subscriptions
// again) after the kit's reconnect delay; requests made meanwhile fail.
FIXAPI_API int Fix_SetAutoReconnect(HANDLE_CONN conn, int on);

// A new request handle on the connection, 0 when the connection is unknown or holds as many
// handles as the Apex system allows (it says how many when the link signs on).
FIXAPI_API HANDLE_SESSION Fix_AllocateSession(HANDLE_CONN conn);
// Gives a request handle back; its answer goes with it.
FIXAPI_API int Fix_ReleaseSession(HANDLE_SESSION session);

FIXAPI_API int Fix_SetNode(HANDLE_SESSION session, const char* node);
// Starts a request of the function code: the fields set before are dropped.
FIXAPI_API int Fix_CreateHead(HANDLE_SESSION session, long function);
FIXAPI_API int Fix_SetItem(HANDLE_SESSION session, long tag, const char* value);
// The number's text with up to six decimals, trailing zeros dropped.
FIXAPI_API int Fix_SetDouble(HANDLE_SESSION session, long tag, double value);
FIXAPI_API int Fix_SetString(HANDLE_SESSION session, long tag, const char* value);

// Sends the request and waits for its answer (at most the kit's answer time-out): non-zero
// when an answer arrived, 0 on a communication failure (Fix_GetCode then gives the kit's code).
FIXAPI_API int Fix_Run(HANDLE_SESSION session);
// The answer code: above 0 success.
FIXAPI_API long Fix_GetCode(HANDLE_SESSION session);
// The answer's error text into `out` (at most size - 1 bytes and a NUL); 0 for an unknown handle.
FIXAPI_API int Fix_GetErrMsg(HANDLE_SESSION session, char* out, int size);
// Rows of the answer (a pushed message has one, read as row -1 or 0).
FIXAPI_API long Fix_GetCount(HANDLE_SESSION session);
// The field's text of the row into `out` (at most size - 1 bytes and a NUL; a cut never
// splits a UTF-8 character); an absent field gives the empty text. Returns `out`.
FIXAPI_API char* Fix_GetItem(HANDLE_SESSION session, long tag, char* out, int size, long row);
// The field's leading decimal number (0 when it has none).
FIXAPI_API long Fix_GetLong(HANDLE_SESSION session, long tag, long row);
FIXAPI_API double Fix_GetDouble(HANDLE_SESSION session, long tag, long row);

// Encodes the text in the FIX_ENCODE_BUFFER-byte buffer in place (the same length); 0 when
// the buffer holds no NUL within its size.
FIXAPI_API int Fix_Encode(char* buffer);

// Subscribes the connection to one push code of one customer: the subscription's number
// (above 0), or 0 or below when the Apex system refused it or did not answer.
FIXAPI_API long Fix_MDBSubscibeByCustomer(HANDLE_CONN conn, long pushCode, FIX_PUSH_CALLBACK callback,
                                           const char* text, const char* customer, const char* password);

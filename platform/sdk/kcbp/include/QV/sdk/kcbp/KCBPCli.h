#pragma once

// The KCBP client kit's interface as the trade sessions call it. Every call but
// KCBPCLI_Init takes the handle that KCBPCLI_Init made. Texts are NUL-terminated; texts
// read from an answer are UTF-8 (the kit converts the server's GBK).

#include <cstddef>
#include <cstdint>

#define KCBPCLI_API extern "C" __attribute__((visibility("default")))

typedef void* KCBPCLIHANDLE;

// Options of KCBPCLI_SetOptions.
#define KCBP_OPTION_CONNECT 0 // a tagKCBPConnectOption, its size 173
#define KCBP_OPTION_TIMEOUT 1 // an int32 in seconds, its size 4

// Results named by the interface.
#define KCBP_RESULT_OK 0
#define KCBP_RESULT_MORE 100 // the answer opened and is readable
#define KCBP_NET_SEND_FAIL 2003
#define KCBP_NET_RECV_FAIL 2004
#define KCBP_NET_RESET 2054
#define KCBP_NET_TIMEOUT 2055
// Our stand-in's own results.
#define KCBP_ERR_HANDLE 1001     // no handle, or the handle is not connected
#define KCBP_ERR_ARGUMENT 1002   // a null or unfit argument
#define KCBP_ERR_NO_ANSWER 1003  // nothing to read: no answer, no result set or no row
#define KCBP_ERR_NO_COLUMN 1004  // the current row has no column of that name
#define KCBP_ERR_CONNECT 1005    // the server refused or could not be reached

// The system parameter that the sessions set before each request (the branch code).
#define KCBP_PARAM_RESERVED 7

// Column texts are read into a buffer of this many bytes; longer texts are cut, at a
// character boundary, to fit with their NUL.
#define KCBP_COLUMN_BUFFER 1024

#pragma pack(push, 1)
struct tagKCBPConnectOption {
    char szServerName[33];
    int32_t nProtocal;
    char szAddress[33];
    int32_t nPort;
    char szSendQName[33];
    char szReceiveQName[33];
    char szReserved[33];
};
#pragma pack(pop)

static_assert(sizeof(tagKCBPConnectOption) == 173, "the kit's connect option is 173 bytes");
static_assert(offsetof(tagKCBPConnectOption, nProtocal) == 33, "nProtocal");
static_assert(offsetof(tagKCBPConnectOption, szAddress) == 37, "szAddress");
static_assert(offsetof(tagKCBPConnectOption, nPort) == 70, "nPort");
static_assert(offsetof(tagKCBPConnectOption, szSendQName) == 74, "szSendQName");
static_assert(offsetof(tagKCBPConnectOption, szReceiveQName) == 107, "szReceiveQName");
static_assert(offsetof(tagKCBPConnectOption, szReserved) == 140, "szReserved");

KCBPCLI_API int KCBPCLI_Init(KCBPCLIHANDLE* phHandle);
KCBPCLI_API int KCBPCLI_Exit(KCBPCLIHANDLE hHandle);
KCBPCLI_API int KCBPCLI_SetOptions(KCBPCLIHANDLE hHandle, int nIndex, void* pValue, int nLen);
KCBPCLI_API int KCBPCLI_SQLConnect(KCBPCLIHANDLE hHandle, char* szServerName, char* szUserName, char* szPassword);
KCBPCLI_API int KCBPCLI_SQLDisconnect(KCBPCLIHANDLE hHandle);
KCBPCLI_API int KCBPCLI_BeginWrite(KCBPCLIHANDLE hHandle);
KCBPCLI_API int KCBPCLI_SetSystemParam(KCBPCLIHANDLE hHandle, int nParam, char* szValue);
KCBPCLI_API int KCBPCLI_SetValue(KCBPCLIHANDLE hHandle, char* szKeyName, char* szValue);
KCBPCLI_API int KCBPCLI_SQLExecute(KCBPCLIHANDLE hHandle, char* szProgramName);
KCBPCLI_API int KCBPCLI_GetErrorCode(KCBPCLIHANDLE hHandle, int* pnErrno);
KCBPCLI_API int KCBPCLI_RsOpen(KCBPCLIHANDLE hHandle);
KCBPCLI_API int KCBPCLI_SQLNumResultCols(KCBPCLIHANDLE hHandle, int* pnCols);
KCBPCLI_API int KCBPCLI_SQLFetch(KCBPCLIHANDLE hHandle);
KCBPCLI_API int KCBPCLI_RsMore(KCBPCLIHANDLE hHandle);
KCBPCLI_API int KCBPCLI_RsFetchRow(KCBPCLIHANDLE hHandle);
KCBPCLI_API int KCBPCLI_RsGetColByName(KCBPCLIHANDLE hHandle, char* szKeyName, char* vlu);
KCBPCLI_API int KCBPCLI_SQLCloseCursor(KCBPCLIHANDLE hHandle);

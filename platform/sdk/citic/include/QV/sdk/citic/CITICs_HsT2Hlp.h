#pragma once

// The CITIC helper library's interface as the CITIC trade adapter calls it. Handles are
// opaque. A handle is used by one thread at a time. Texts are NUL-terminated; texts read from
// an answer or a pushed message are UTF-8 (the helper converts the service's GBK).
//
// Answers and pushed messages are rows of named columns. Without a message record the reads
// address the last answer of a call on the handle; with one, the pushed message it holds.
// The first row is current until CITICs_HsHlp_GetNextRow is called: the first call keeps it,
// each later call steps to the next row.

#define CITICS_HLP_API extern "C" __attribute__((visibility("default")))

typedef void* HSHLPCFGHANDLE;
typedef void* HSHLPHANDLE;

// Buffers the callers hand in: a column name is written in at most 64 bytes, a value and an
// error text in at most 512 (NUL included); longer texts are cut at a character boundary.
#define CITICS_HLP_NAME_BUFFER 64
#define CITICS_HLP_VALUE_BUFFER 512

// Results named by the interface.
#define CITICS_HLP_OK 0
#define CITICS_HLP_QUEUE_EMPTY (-5) // CITICs_HsHlp_QueueGetMsg: the wait ended with no message
// The stand-in's own results.
#define CITICS_HLP_ERR_ARGUMENT (-1)  // a null or unfit argument
#define CITICS_HLP_ERR_CONFIG (-2)    // the configuration file cannot be read or names no service
#define CITICS_HLP_ERR_CONNECT (-3)   // the service cannot be reached
#define CITICS_HLP_ERR_LINK (-4)      // the link broke or timed out
#define CITICS_HLP_ERR_NO_ROW (-6)    // no current row, or the row cannot be reached
#define CITICS_HLP_ERR_NO_COLUMN (-7) // the row has no such column

// One pushed message as CITICs_HsHlp_QueueGetMsg hands it over. Zero-fill before a take.
typedef struct tagMsgCtrl {
    int nFlags;       // 0 for an ordinary message
    int nFuncID;      // the function that the message belongs to
    int nReqNo;       // the request number of the subscription
    int nIssueType;   // the kind of push (12 stock and credit, 33011 option)
    int nErrorNo;     // below 0: a notified error, its text in szErrorInfo
    void* lpData;     // the message's rows, null when it carries none; owned by the helper
    int nDataLen;     // row count when lpData is set
    char szErrorInfo[512];
} MSG_CTRL, *LPMSG_CTRL;

// Reads the configuration file (lines "key=value": "server" is "host:port" of the service,
// "connect_timeout_ms" and "answer_timeout_ms" are optional). 0, or a negative result.
CITICS_HLP_API int CITICs_HsHlp_LoadConfig(HSHLPCFGHANDLE* hConfig, const char* szConfigFile);
// Opens a handle: one link to the configured service. 0, or a negative result; a handle that
// could not connect is still made (its error text tells why) and must be freed with Exit.
CITICS_HLP_API int CITICs_HsHlp_Init(HSHLPHANDLE* hHandle, HSHLPCFGHANDLE hConfig);
// Sends one request text of function `nFuncID` and waits for its answer. 0 when the service
// answered without error, else the error number (its text from CITICs_HsHlp_GetErrorMsg).
CITICS_HLP_API int CITICs_HsHlp_BizCallAndCommit(HSHLPHANDLE hHandle, int nFuncID, const char* szParam,
                                                 int nCallType, LPMSG_CTRL lpMsg);
// The last error of the handle: its number into *pnErrorNo and its text into szErrorMsg
// (at most CITICS_HLP_VALUE_BUFFER bytes).
CITICS_HLP_API int CITICs_HsHlp_GetErrorMsg(HSHLPHANDLE hHandle, int* pnErrorNo, char* szErrorMsg);
CITICS_HLP_API int CITICs_HsHlp_GetRowCount(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg);
CITICS_HLP_API int CITICs_HsHlp_GetColCount(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg);
// 0 when the row is current and readable, else a negative result (the step is taken all the
// same, so the caller can go on with the row after it).
CITICS_HLP_API int CITICs_HsHlp_GetNextRow(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg);
CITICS_HLP_API int CITICs_HsHlp_GetColName(HSHLPHANDLE hHandle, int nIndex, char* szName, LPMSG_CTRL lpMsg);
CITICS_HLP_API int CITICs_HsHlp_GetValueByIndex(HSHLPHANDLE hHandle, int nIndex, char* szValue, LPMSG_CTRL lpMsg);
// The current row's value of column `szKeyName`: 0, or CITICS_HLP_ERR_NO_COLUMN with an empty
// text when the row lacks it.
CITICS_HLP_API int CITICs_HsHlp_GetValue(HSHLPHANDLE hHandle, const char* szKeyName, char* szValue, LPMSG_CTRL lpMsg);
// Takes the next pushed message, waiting at most nWait times 10 ms for one.
// CITICS_HLP_QUEUE_EMPTY when none came.
CITICS_HLP_API int CITICs_HsHlp_QueueGetMsg(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg, int nWait);
// Frees a taken message's rows.
CITICS_HLP_API int CITICs_HsHlp_QueueEraseMsg(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg);
CITICS_HLP_API int CITICs_HsHlp_DisConnect(HSHLPHANDLE hHandle);
// Frees the handle (and every message taken on it and not erased).
CITICS_HLP_API int CITICs_HsHlp_Exit(HSHLPHANDLE hHandle);

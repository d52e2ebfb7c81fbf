#pragma once

// The T2 kit's interface as the UFX trade adapter calls it. Objects are reference counted
// (AddRef/Release; Release of the last reference frees them); unpackers are destroyed by
// their owner with Release. Texts read from an unpacker are UTF-8: the kit converts the
// gateway's GBK. Every length read from a packed buffer is checked against the buffer.

#include <cstdint>

#define T2SDK_API extern "C" __attribute__((visibility("default")))

// Results of the connection calls.
#define T2_OK 0
#define T2_ERR_ARGUMENT (-1)   // a null or unfit argument, or no connection made yet
#define T2_ERR_CONNECT (-2)    // the gateway could not be reached
#define T2_ERR_SEND (-3)       // the link is down or a send failed
#define T2_ERR_TIMEOUT (-4)    // no answer within the time given
#define T2_ERR_CLOSED (-5)     // the gateway closed the link
#define T2_ERR_BAD_ANSWER (-6) // an answer whose packed buffer is cut or too long
// Results of RecvBizMsg: 0 an answer, 1 a business error in an unpacker, 2 an error text.
#define T2_RECV_ANSWER 0
#define T2_RECV_BIZ_ERROR 1
#define T2_RECV_TEXT 2

class IKnown {
public:
    virtual unsigned long QueryInterface(const char* iid, IKnown** out) = 0;
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;

protected:
    virtual ~IKnown() = default;
};

class CConfigInterface : public IKnown {
public:
    virtual int SetString(const char* section, const char* entry, const char* value) = 0;
    virtual const char* GetString(const char* section, const char* entry, const char* defaultValue) = 0;
};

// A packed buffer of datasets: fields are declared, then values fill rows field by field.
class IF2Packer : public IKnown {
public:
    virtual void BeginPack() = 0;
    // Starts another dataset (the first one starts with BeginPack).
    virtual int NewDataset(const char* name, int returnCode) = 0;
    virtual int AddField(const char* name, char type, int width, int scale) = 0;
    virtual int AddStr(const char* value) = 0;
    virtual int AddInt(int value) = 0;
    virtual int AddDouble(double value) = 0;
    virtual int AddChar(char value) = 0;
    virtual int AddRaw(const void* data, int length) = 0;
    virtual void EndPack() = 0;
    virtual void* GetPackBuf() = 0;
    virtual int GetPackLen() = 0;
    // Frees the packed buffer; the packer is then released by its owner.
    virtual void FreeMem(void* buffer) = 0;
};

class IF2UnPacker : public IKnown {
public:
    virtual int GetDatasetCount() = 0;
    virtual int SetCurrentDatasetByIndex(int index) = 0;
    virtual const char* GetDatasetName() = 0;
    virtual int GetRowCount() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual int IsEOF() = 0;
    virtual int GetColCount() = 0;
    virtual const char* GetColName(int column) = 0;
    virtual char GetColType(int column) = 0;
    virtual const char* GetStrByIndex(int column) = 0;
    virtual void* GetRawByIndex(int column, int* length) = 0;
    virtual int FindColIndex(const char* name) = 0;
    virtual const char* GetStr(const char* name) = 0;
    virtual int GetInt(const char* name) = 0;
    virtual double GetDouble(const char* name) = 0;
    virtual char GetChar(const char* name) = 0;
    virtual void* GetPackBuf() = 0;
    virtual int GetPackLen() = 0;
};

class CConnectionInterface;
class CSubscribeInterface;

// Callbacks of a connection; the kit calls them on its own thread.
class CCallbackInterface : public IKnown {
public:
    virtual void OnConnect(CConnectionInterface* connection) = 0;
    virtual void OnSafeConnect(CConnectionInterface* connection) = 0;
    virtual void OnRegister(CConnectionInterface* connection) = 0;
    virtual void OnClose(CConnectionInterface* connection) = 0;
    virtual void OnSent(CConnectionInterface* connection, int hSend, void* reserved1, void* reserved2, int queuingData) = 0;
    virtual void Reserved1(void* a, void* b, void* c, void* d) = 0;
    virtual void Reserved2(void* a, void* b, void* c, void* d) = 0;
    virtual int Reserved3() = 0;
    virtual void Reserved4() = 0;
    virtual void Reserved5() = 0;
    virtual void Reserved6() = 0;
    virtual void Reserved7() = 0;
    virtual void OnReceivedBiz(CConnectionInterface* connection, int hSend, const void* data, int result) = 0;
    virtual void OnReceivedBizEx(CConnectionInterface* connection, int hSend, void* returnData, const void* data, int result) = 0;
    virtual void OnReceivedBizMsg(CConnectionInterface* connection, int hSend, void* message) = 0;
};

struct tagSubscribeRecvData {
    char* lpFilterData;
    int iFilterDataLen;
    void* lpAppData;
    int iAppDataLen;
    char szTopicName[260];
};

class CSubCallbackInterface : public IKnown {
public:
    virtual void OnReceived(CSubscribeInterface* subscriber, int subscribeIndex, const void* data, int length,
                            tagSubscribeRecvData* recvData) = 0;
    virtual void OnRecvTickMsg(CSubscribeInterface* subscriber, int subscribeIndex, const char* tickMsgInfo) = 0;
};

class CSubscribeParamInterface : public IKnown {
public:
    virtual void SetTopicName(const char* name) = 0;
    virtual void SetFromNow(bool fromNow) = 0;
    virtual void SetReplace(bool replace) = 0;
    virtual void SetAppData(const void* data, int length) = 0;
    virtual int SetFilter(const char* name, const char* value) = 0;
    virtual void SetSendInterval(int interval) = 0;
};

class CSubscribeInterface : public IKnown {
public:
    // An index > 0 when subscribed; otherwise an error code. `answer` receives the
    // gateway's answer unpacker (released by the caller) or null.
    virtual int SubscribeTopic(CSubscribeParamInterface* param, unsigned int timeoutMs, IF2UnPacker** answer,
                               IF2Packer* login) = 0;
    virtual int CancelSubscribeTopic(int subscribeIndex) = 0;
};

class CConnectionInterface : public IKnown {
public:
    // Request side: no callback.
    virtual int Create(CCallbackInterface* callback) = 0;
    virtual int Create2BizMsg(CCallbackInterface* callback) = 0;
    virtual int Connect(unsigned int timeoutMs) = 0;
    virtual int Close() = 0;
    // A handle > 0, or an error code.
    virtual int SendBiz(int functionNo, IF2Packer* packer, int asyncMode, int systemNo, int compressId) = 0;
    // T2_RECV_ANSWER or T2_RECV_BIZ_ERROR with `*result` an IF2UnPacker valid until the next
    // call on this connection; T2_RECV_TEXT with `*result` a text; negative on failure.
    virtual int RecvBiz(int hSend, void** result, unsigned int timeoutMs, unsigned int flag) = 0;
    virtual const char* GetErrorMsg(int code) = 0;
    virtual int GetConnectStatus() = 0;
    virtual CSubscribeInterface* NewSubscriber(CSubCallbackInterface* callback, const char* name, int timeoutMs,
                                               int initRecvQLen, int stepRecvQLen) = 0;
    virtual const char* GetMCLastError() = 0;
};

T2SDK_API CConfigInterface* NewConfig();
T2SDK_API CConnectionInterface* NewConnection(CConfigInterface* config);
T2SDK_API IF2Packer* NewPacker(int version);
T2SDK_API IF2UnPacker* NewUnPacker(void* buffer, unsigned int length);
T2SDK_API CSubscribeParamInterface* NewSubscribeParam();

// The stand-in's own checks for tests: kit objects alive now (every object made by the five
// functions and by NewSubscriber, until its last Release).
T2SDK_API int T2Standin_LiveObjects();

#pragma once

// The PMP feeder client kit as the Phillip plug-in calls it. Every kit object is reference
// counted; PMPObjectPtrT holds one reference. Events arrive on the kit's own thread, one at
// a time. Texts the kit hands out are not necessarily zero-terminated where a size is given.
#include <cstdint>

#define PMPCPP_API __attribute__((visibility("default")))

namespace PMPCPP {

class PMPObject {
public:
    virtual long AddRef() = 0;
    virtual long Release() = 0;

protected:
    virtual ~PMPObject() = default;
};

template <typename T>
class PMPObjectPtrT {
public:
    PMPObjectPtrT() = default;
    // addRef false: takes over a reference the caller already holds.
    explicit PMPObjectPtrT(T* p, bool addRef = true) : m_p(p)
    {
        if (m_p && addRef) m_p->AddRef();
    }
    PMPObjectPtrT(const PMPObjectPtrT& o) : m_p(o.m_p)
    {
        if (m_p) m_p->AddRef();
    }
    PMPObjectPtrT(PMPObjectPtrT&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <typename U>
    PMPObjectPtrT(PMPObjectPtrT<U> o) : m_p(o.get())
    {
        if (m_p) m_p->AddRef();
    }
    PMPObjectPtrT& operator=(PMPObjectPtrT o) noexcept
    {
        T* t = m_p;
        m_p = o.m_p;
        o.m_p = t;
        return *this;
    }
    ~PMPObjectPtrT() { Release(); }
    void Release()
    {
        T* p = m_p;
        m_p = nullptr;
        if (p) p->Release();
    }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

enum ConnectionType { CONNECTION_TCP = 1 };
enum DataFormat { FORMAT_UNKNOWN = 0, FORMAT_RAW = 1, FORMAT_FIELDS = 2 };

class PMPErrorCode : public PMPObject {
public:
    virtual const char* Message() = 0; // zero-terminated
    virtual int Value() = 0;
    virtual int Category() = 0;
};
using PMPErrorCodePtr = PMPObjectPtrT<PMPErrorCode>;

class PMPFieldList : public PMPObject {
public:
    virtual void First() = 0;
    virtual bool IsEof() = 0;
    virtual void Next() = 0;
    virtual const char* FieldID(int* length) = 0; // not terminated; its length in *length
    virtual const char* FieldValue() = 0;          // not terminated
    virtual int FieldValueSize() = 0;
};

class PMPTopicData : public PMPObject {
public:
    virtual int DataFormat() = 0;
    virtual const char* TopicName() = 0; // zero-terminated
    virtual PMPObjectPtrT<PMPFieldList> AsFieldList() = 0;
};

class PMPClientMessage : public PMPObject {
public:
    virtual PMPObjectPtrT<PMPTopicData> GetFirstData() = 0;
    virtual PMPObjectPtrT<PMPTopicData> GetNextData() = 0;
};

class PMPDBSCommand : public PMPObject {
};

class PMPOpenParam : public PMPObject {
public:
    virtual void ConnectionType(int type) = 0;
    virtual void ServerAddress(const char* address) = 0;
    virtual void UserName(const char* name) = 0;
    virtual void Password(const char* password) = 0;
};

class PMPClient : public PMPObject {
public:
    virtual bool Initialize() = 0;
    virtual PMPObjectPtrT<PMPOpenParam> OpenParam() = 0;
    // Each returns an error object, or none on success.
    virtual PMPErrorCodePtr Open() = 0;
    virtual PMPErrorCodePtr AddSubscribeRequest(const char* topic, bool subscribe, const char* parameter) = 0;
    virtual PMPErrorCodePtr SubmitRequest() = 0;
    // After Close returns no event of this client is running or will come.
    virtual void Close() = 0;
    virtual void Terminate() = 0;
};

class PMPBasicEvents {
public:
    virtual void OnUserEvent(int a, int b, int64_t c) = 0;

protected:
    virtual ~PMPBasicEvents() = default;
};

class PMPClientEvents : public PMPBasicEvents {
public:
    virtual void OnOpen(PMPObjectPtrT<PMPClient> client, const char* text) = 0;
    virtual void OnOpenning(PMPObjectPtrT<PMPClient> client, const char* text) = 0;
    virtual void OnMessage(PMPObjectPtrT<PMPClient> client, PMPObjectPtrT<PMPClientMessage> message) = 0;
    virtual void OnClose(PMPObjectPtrT<PMPClient> client, PMPErrorCodePtr error) = 0;
    virtual void OnDBSResponse(PMPObjectPtrT<PMPClient> client, PMPObjectPtrT<PMPDBSCommand> command) = 0;
};

// A client bound to `events`, which must outlive its Terminate.
PMPCPP_API PMPObjectPtrT<PMPClient> PMPDllCreateClient(PMPClientEvents* events, int flags);

} // namespace PMPCPP

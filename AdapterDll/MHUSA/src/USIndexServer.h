#pragma once

#include "USIndexText.h"

#include <QV/AdapterDll/Common/RecordFile.h>
#include <QV/AdapterDll/Common/SerialWriter.h>
#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Rpc/TcpServerRaw.h>

#include <boost/signals2/signal.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// The listener the US index source connects to: binds only to the configured address,
// admits only peers on the allow-list (loopback only without one) and closes the others at
// once; each admitted connection has its own frame buffer. Every snapshot becomes an
// L2Index record raised on the connection's thread; every message is recorded as a line of
// the day's index file by a writer of its own, which writes what is queued before it closes.
class USIndexServer : public QV::Base::Rpc::TcpServerRaw {
public:
    // Today's Beijing date yyyymmdd (the year of the source's month-and-day texts).
    using Today = std::function<int()>;

    USIndexServer(boost::asio::io_context& netIO, const std::string& host, int port, std::string source,
                  std::set<std::string> allowed, Today today = Today());
    ~USIndexServer() override;

    boost::signals2::signal<void(const QV::Base::Adapter::L2Index*)> sigL2Index;

    void setRecordFile(const std::string& root) { m_recordFile = root; }
    // Opens the index file (when recording) and listens; the result of the listen start.
    int startConnect();
    // Writes what is queued and closes the index file (after the engine's threads ended).
    void closeIndexFile();
    int refused() const;
    std::string indexFilePath() const { return m_indexPath; }

    // The snapshots of one message (tests and the fuzz target).
    void handleL2Index(const std::string& body);

protected:
    void onConnected(boost::shared_ptr<QV::Base::Rpc::NetConnectionRaw> connection) override;
    void onDisconnected(const boost::system::error_code& ec,
                        boost::shared_ptr<QV::Base::Rpc::NetConnectionRaw> connection) override;
    void onDataReceived(const void* data, unsigned int len,
                        boost::shared_ptr<QV::Base::Rpc::NetConnectionRaw> connection) override;

private:
    int today() const;

    std::string m_source;
    std::set<std::string> m_allowed;
    Today m_today;
    std::string m_recordFile;
    std::string m_indexPath;
    mutable std::mutex m_mutex; // the connection map and the refusal count
    std::map<QV::Base::Rpc::NetConnectionRaw*, std::shared_ptr<USIndexText::Framer>> m_buffers;
    int m_refused = 0;
    QV::AdapterDll::RecordFile m_file; // writer thread
    QV::AdapterDll::SerialWriter m_writer;
    bool m_recording = false;
};

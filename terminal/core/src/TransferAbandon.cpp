#include "TransferAbandon.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <set>

#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_abandoned{false};

// The sockets libcurl opened through us and has not closed yet: one shut down here is always
// still ours, never a number the system already gave to another file.
// Both live to the very end: connections kept for the main thread close after static
// objects are gone.
std::mutex& socketsMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::set<curl_socket_t>& openSockets()
{
    static std::set<curl_socket_t>* sockets = new std::set<curl_socket_t>;
    return *sockets;
}

curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address)
{
    const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd == CURL_SOCKET_BAD) return fd;
    std::lock_guard<std::mutex> lock(socketsMutex());
    openSockets().insert(fd);
    // Given up meanwhile: the connect fails at once.
    if (g_abandoned.load()) ::shutdown(fd, SHUT_RDWR);
    return fd;
}

int closeSocket(void*, curl_socket_t fd)
{
    {
        std::lock_guard<std::mutex> lock(socketsMutex());
        openSockets().erase(fd);
    }
    return ::close(fd);
}

int progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return g_abandoned.load() ? 1 : 0;
}

} // namespace

namespace SarvikCoreDetail {

bool transfersAbandoned()
{
    return g_abandoned.load();
}

void abandonTransfers()
{
    g_abandoned.store(true);
    std::lock_guard<std::mutex> lock(socketsMutex());
    for (curl_socket_t fd : openSockets()) ::shutdown(fd, SHUT_RDWR);
}

void resumeTransfers()
{
    g_abandoned.store(false);
}

void makeAbandonable(CURL* handle)
{
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &openSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, nullptr);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &closeSocket);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, nullptr);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

} // namespace SarvikCoreDetail

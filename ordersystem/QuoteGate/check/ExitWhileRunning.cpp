// Starts a quote interface, logs in, subscribes, takes quote pushes and returns from main
// while the interface still runs and quotes keep arriving: the exit must be clean.
// Arguments: port; "leak" (the interface is never deleted) or "static" (a static owner
// deletes it among the exit handlers); the user (password "s3cret"). Exit code 0; 2 when no
// quotes came.
#include <ordersystem/QuoteGate/QuoteGate.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

std::unique_ptr<kelmos::QuoteGate> g_owner;
// The callbacks keep running after main's locals are gone.
std::atomic<int> g_quotes{0};

template <size_t N>
void setText(char (&f)[N], const char* s)
{
    std::strncpy(f, s, N - 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return 64;
    const int port = std::atoi(argv[1]);
    const std::string mode = argv[2];
    static std::string user; // read by the connect callback, also after main returned
    user = argv[3];

    kelmos::QuoteGate* api = kelmos::QuoteGate::createApi();
    api->setQuoteCallback([](const kelmos::QuoteData*) { ++g_quotes; });
    api->setConnectCallback([api](int code, const char*) {
        if (code != 0) return;
        QV::ReqUserLoginField login{};
        setText(login.User, user.c_str());
        setText(login.Password, "s3cret");
        api->reqUserLogin(1, &login, nullptr);
        kelmos::ReqSubscribeQuote sub{};
        setText(sub.User, user.c_str());
        sub.Exch = QV::EXCHANGE_HKEX;
        setText(sub.Code, "00700");
        api->reqSubscribeQuote(2, &sub, nullptr);
    });
    api->init("127.0.0.1", port);
    api->start();

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (g_quotes.load() < 200 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (g_quotes.load() < 200) return 2;
    if (mode == "static") g_owner.reset(api);
    return 0; // api still started; with "leak" it is never deleted
}

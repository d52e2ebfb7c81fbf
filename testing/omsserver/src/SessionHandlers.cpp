// Logging in and out and changing the password.
#include "Handlers.h"
#include "OmsServerImpl.h"
#include "OmsSession.h"
#include "Records.h"

namespace QV {
namespace Testing {

namespace {

void login(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    ReqUserLoginField req;
    if (!itemOf(q.pkg, ReqUserLoginField::StructId, req)) {
        return q.fail(MSG_RSP_USER_LOGIN, OmsServer::kBadLogin, "no login record");
    }
    const std::string user = text(req.User);
    bool known, other = false;
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        auto it = srv.users.find(user);
        known = it != srv.users.end() && it->second == text(req.Password);
        for (const auto& o : srv.sessions) other |= o != q.session && o->loggedIn && o->user == user;
    }
    std::memset(req.Password, 0, sizeof req.Password);
    if (!known) return q.fail(MSG_RSP_USER_LOGIN, OmsServer::kBadLogin, "invalid user or password");
    if (other && req.LoginFlag != BOOL_TRUE) {
        return q.fail(MSG_RSP_USER_LOGIN, OmsServer::kAlreadyLoggedIn, "user already logged in");
    }
    q.session->user = user;
    q.session->loggedIn = true;
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        ++srv.logins;
        srv.cv.notify_all();
    }
    RspUserLoginField rsp;
    std::memset(&rsp, 0, sizeof rsp);
    setText(rsp.User, user);
    rsp.FrontID = 1;
    setText(rsp.IP, "127.0.0.1");
    auto r = replyOf(MSG_RSP_USER_LOGIN, q.rid);
    r->add(rsp);
    r->add(status(0, ""));
    q.send(*r);
}

void logout(const Request& q)
{
    UserLogoutField req{};
    itemOf(q.pkg, UserLogoutField::StructId, req);
    q.session->loggedIn = false;
    auto r = replyOf(MSG_RSP_USER_LOGOUT, q.rid);
    r->add(req);
    r->add(status(0, ""));
    q.send(*r);
}

void modifyPassword(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    ReqModifyPassword req{};
    itemOf(q.pkg, ReqModifyPassword::StructId, req);
    bool ok;
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        auto it = srv.users.find(q.session->user);
        ok = it != srv.users.end() && it->second == text(req.Pwd);
        if (ok) it->second = text(req.NewPwd);
    }
    if (!ok) return q.fail(MSG_RSP_MODIFY_PASSWORD, OmsServer::kBadPassword, "wrong password");
    RespModifyPassword rsp;
    std::memset(&rsp, 0, sizeof rsp);
    std::memcpy(rsp.BrokerID, req.BrokerID, sizeof rsp.BrokerID);
    std::memcpy(rsp.User, req.User, sizeof rsp.User);
    auto r = replyOf(MSG_RSP_MODIFY_PASSWORD, q.rid);
    r->add(rsp);
    r->add(status(0, ""));
    q.send(*r);
}

} // namespace

void addSessionHandlers(HandlerTable& table)
{
    table[MSG_REQ_USER_LOGIN] = {login, false};
    table[MSG_REQ_USER_LOGOUT] = {logout, true};
    table[MSG_REQ_MODIFY_PASSWORD] = {modifyPassword, true};
}

} // namespace Testing
} // namespace QV

#include "Endpoint.h"

#include "StatementGuard.h"

#include <errmsg.h>
#include <httplib.h>

#include <arpa/inet.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>

namespace ovreta::server {
namespace {

constexpr size_t kMaxBody = 1024 * 1024;  // 1 MiB: far above any statement the desk builds

std::mutex logMutex;

void logLine(const std::string& text) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::lock_guard lock(logMutex);
    std::cerr << stamp << " " << text << "\n";
}

std::string clip(const std::string& s, size_t max = 4000) {
    return s.size() <= max ? s : s.substr(0, max) + "... (" + std::to_string(s.size()) + " bytes)";
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string formDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() + 0 && hexValue(s[i + 1]) >= 0 &&
                   hexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The value of the form field "sql"; nullopt when it is missing or given twice.
std::optional<std::string> sqlField(const std::string& body) {
    std::optional<std::string> found;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t amp = body.find('&', pos);
        if (amp == std::string::npos) amp = body.size();
        const std::string_view pair(body.data() + pos, amp - pos);
        const auto eq = pair.find('=');
        if (formDecode(pair.substr(0, eq)) == "sql") {
            if (found) return std::nullopt;
            found = eq == std::string_view::npos ? std::string() : formDecode(pair.substr(eq + 1));
        }
        pos = amp + 1;
    }
    return found;
}

std::string base64Decode(std::string_view in) {
    std::string out;
    int val = 0, bits = -8;
    for (char ch : in) {
        int d;
        if (ch >= 'A' && ch <= 'Z')
            d = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            d = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            d = ch - '0' + 52;
        else if (ch == '+' || ch == '-')
            d = 62;
        else if (ch == '/' || ch == '_')
            d = 63;
        else if (ch == '=')
            break;
        else
            continue;
        val = (val << 6) + d;
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((val >> bits) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

void reply(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr a4{};
    if (inet_pton(AF_INET, host.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
    in6_addr a6{};
    if (inet_pton(AF_INET6, host.c_str(), &a6) == 1) return IN6_IS_ADDR_LOOPBACK(&a6);
    return false;
}

struct Endpoint::Impl {
    EndpointConfig config;
    ConnectionPool& pool;
    const Credentials* credentials;
    std::unique_ptr<httplib::Server> server;

    Impl(EndpointConfig c, ConnectionPool& p, const Credentials* cr)
        : config(std::move(c)), pool(p), credentials(cr) {}

    bool authorised(const httplib::Request& req) const {
        if (config.noAuth) return true;
        const std::string header = req.get_header_value("Authorization");
        if (header.size() < 6 || strncasecmp(header.c_str(), "Basic ", 6) != 0) return false;
        const std::string decoded = base64Decode(std::string_view(header).substr(6));
        const auto colon = decoded.find(':');
        if (colon == std::string::npos) return false;
        return credentials && credentials->verify(decoded.substr(0, colon), decoded.substr(colon + 1));
    }

    void handleSql(const httplib::Request& req, httplib::Response& res,
                   const httplib::ContentReader& reader) {
        if (!authorised(req)) {
            res.set_header("WWW-Authenticate", "Basic realm=\"ovreta\", charset=\"UTF-8\"");
            reply(res, 401, "unauthorized");
            return;
        }
        std::string body;
        bool tooLarge = false;
        const bool complete = reader([&](const char* data, size_t len) {
            if (body.size() + len > kMaxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, len);
            return true;
        });
        if (tooLarge || res.status == 413) {
            reply(res, 413, "payload too large");
            return;
        }
        if (!complete) {
            reply(res, 400, "incomplete body");
            return;
        }
        const auto sql = sqlField(body);
        if (!sql) {
            reply(res, 400, "missing field sql");
            return;
        }
        const GuardVerdict verdict = checkStatement(*sql);
        if (!verdict.allowed) {
            logLine("refused (" + verdict.reason + "): " + clip(*sql));
            reply(res, 403, "statement not allowed");
            return;
        }
        for (int attempt = 0;; ++attempt) {
            try {
                auto lease = pool.acquire();
                try {
                    StatementReply r = runStatement(lease.get(), verdict);
                    res.status = r.status;
                    if (r.hasCounts) {
                        res.set_header("X-Insert-Id", std::to_string(r.insertId));
                        res.set_header("X-Affected-Rows", std::to_string(r.affectedRows));
                    }
                    res.set_content(std::move(r.body), r.contentType);
                    return;
                } catch (const DbError& e) {
                    const bool gone = e.code == CR_SERVER_GONE_ERROR || e.code == CR_SERVER_LOST;
                    if (gone) lease.discard();
                    // Only "gone away" is retried: the statement never reached the server then.
                    if (e.code == CR_SERVER_GONE_ERROR && attempt == 0) continue;
                    logLine("sql error " + std::to_string(e.code) + ": " + e.what() +
                            " -- statement: " + clip(verdict.statement));
                    reply(res, gone ? 503 : 500, "SQL error " + std::to_string(e.code));
                    return;
                }
            } catch (const DbError& e) {
                logLine(std::string("database unavailable: ") + e.what());
                reply(res, 503, "database unavailable");
                return;
            }
        }
    }
};

Endpoint::Endpoint(EndpointConfig config, ConnectionPool& pool, const Credentials* credentials)
    : impl_(std::make_unique<Impl>(std::move(config), pool, credentials)) {
    auto& c = impl_->config;
    if (!c.tlsCert.empty())
        impl_->server = std::make_unique<httplib::SSLServer>(c.tlsCert.c_str(), c.tlsKey.c_str());
    else
        impl_->server = std::make_unique<httplib::Server>();
    auto& srv = *impl_->server;
    const int threads = c.threads > 0 ? c.threads : 1;
    srv.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    srv.set_payload_max_length(kMaxBody);
    srv.set_keep_alive_max_count(1000);
    srv.set_keep_alive_timeout(2);  // an idle keep-alive client holds a worker; let it go soon
    srv.set_read_timeout(30, 0);
    srv.set_write_timeout(30, 0);
    srv.set_tcp_nodelay(true);
    Impl* impl = impl_.get();
    srv.Post("/sql", [impl](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) { impl->handleSql(req, res, reader); });
    srv.Get("/health", [](const httplib::Request&, httplib::Response& res) { reply(res, 200, "ok"); });
}

Endpoint::~Endpoint() = default;

bool Endpoint::run(const std::function<void()>& onListening) {
    auto& srv = *impl_->server;
    if (!srv.is_valid()) {
        logLine("cannot set up TLS with the given certificate and key");
        return false;
    }
    if (!srv.bind_to_port(impl_->config.host.c_str(), impl_->config.port)) return false;
    if (onListening) onListening();
    return srv.listen_after_bind();
}

void Endpoint::stop() { impl_->server->stop(); }

}  // namespace ovreta::server

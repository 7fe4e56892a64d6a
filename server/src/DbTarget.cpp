#include "DbTarget.h"

#include <cctype>
#include <stdexcept>

namespace ovreta::server {

std::string percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string percentEncode(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

DbTarget DbTarget::parse(const std::string& url) {
    DbTarget t;
    std::string rest;
    for (const char* scheme : {"mysql://", "mariadb://"}) {
        if (url.rfind(scheme, 0) == 0) rest = url.substr(std::string(scheme).size());
    }
    if (rest.empty()) throw std::invalid_argument("database URL must start with mysql:// (" + url + ")");

    std::string query;
    if (const auto q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.erase(q);
    }
    const auto slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 == rest.size())
        throw std::invalid_argument("database URL has no database name (mysql://user:pass@host:port/NAME)");
    t.database = percentDecode(rest.substr(slash + 1));
    std::string authority = rest.substr(0, slash);
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        const std::string userinfo = authority.substr(0, at);
        authority.erase(0, at + 1);
        const auto colon = userinfo.find(':');
        t.user = percentDecode(userinfo.substr(0, colon));
        if (colon != std::string::npos) t.password = percentDecode(userinfo.substr(colon + 1));
    }
    if (!authority.empty()) {
        const auto colon = authority.rfind(':');
        if (colon != std::string::npos && authority.find(']') == std::string::npos) {
            t.host = authority.substr(0, colon);
            const std::string port = authority.substr(colon + 1);
            try {
                t.port = static_cast<unsigned>(std::stoul(port));
            } catch (...) {
                throw std::invalid_argument("database URL has a bad port: " + port);
            }
        } else {
            t.host = authority;
        }
        if (t.host.size() > 2 && t.host.front() == '[') t.host = t.host.substr(1, t.host.size() - 2);
    }
    size_t pos = 0;
    while (pos < query.size()) {
        auto amp = query.find('&', pos);
        if (amp == std::string::npos) amp = query.size();
        const std::string kv = query.substr(pos, amp - pos);
        const auto eq = kv.find('=');
        const std::string key = kv.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : percentDecode(kv.substr(eq + 1));
        if (key == "socket")
            t.socket = value;
        else if (!key.empty())
            throw std::invalid_argument("database URL has an unknown option: " + key);
        pos = amp + 1;
    }
    if (t.user.empty()) throw std::invalid_argument("database URL has no user name");
    for (char c : t.database) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'))
            throw std::invalid_argument("database name may hold letters, digits, '_' and '$' only");
    }
    if (t.database.size() > 64) throw std::invalid_argument("database name is longer than 64 characters");
    return t;
}

std::string DbTarget::describe() const {
    std::string where = socket.empty() ? host + (port ? ":" + std::to_string(port) : "") : "unix:" + socket;
    return user + "@" + where + "/" + database;
}

}  // namespace ovreta::server

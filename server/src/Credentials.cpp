#include "Credentials.h"

#include "Crypto.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ovreta::server {
namespace {

constexpr int kIterations = 20000;

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else
            cur.push_back(c);
    }
    parts.push_back(cur);
    return parts;
}

}  // namespace

Credentials Credentials::load(const std::string& path) {
    Credentials c;
    c.cacheKey_ = randomHex(32);
    std::ifstream in(path);
    if (!in) return c;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto parts = split(line, ':');
        if (parts.size() != 5 || parts[1] != "pbkdf2-sha256")
            throw std::runtime_error(path + ":" + std::to_string(lineNo) +
                                     ": not a credentials line (user:pbkdf2-sha256:...)");
        const int iterations = std::atoi(parts[2].c_str());
        if (iterations <= 0)
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": bad iteration count");
        c.entries_.push_back(Entry{parts[0], iterations, parts[3], parts[4]});
    }
    return c;
}

bool Credentials::verify(const std::string& user, const std::string& password) const {
    const std::string key = hmacSha256Hex(cacheKey_, user + '\0' + password);
    {
        std::lock_guard lock(cacheMutex_);
        if (verified_.count(key)) return true;
    }
    for (const auto& e : entries_) {
        if (e.user != user) continue;
        if (constantTimeEquals(pbkdf2Hex(password, e.salt, e.iterations), e.hash)) {
            std::lock_guard lock(cacheMutex_);
            if (verified_.size() > 10000) verified_.clear();
            verified_.insert(key);
            return true;
        }
    }
    return false;
}

void Credentials::setUser(const std::string& path, const std::string& user, const std::string& password) {
    if (user.empty() || user.find(':') != std::string::npos || user.find('\n') != std::string::npos)
        throw std::runtime_error("a user name must be non-empty and hold no ':'");
    if (password.empty()) throw std::runtime_error("the password must not be empty");
    std::vector<std::string> kept;
    {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(user + ":", 0) == 0) continue;
            kept.push_back(line);
        }
    }
    const std::string salt = randomHex(16);
    std::ostringstream entry;
    entry << user << ":pbkdf2-sha256:" << kIterations << ":" << salt << ":"
          << pbkdf2Hex(password, salt, kIterations);
    kept.push_back(entry.str());

    const std::string tmp = path + ".tmp";
    const mode_t old = umask(077);
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) {
            umask(old);
            throw std::runtime_error("cannot write " + tmp);
        }
        for (const auto& l : kept) out << l << "\n";
    }
    umask(old);
    chmod(tmp.c_str(), 0600);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot replace " + path);
}

}  // namespace ovreta::server

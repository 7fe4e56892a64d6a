#pragma once
#include <string>

namespace ovreta::server {

// Where a MariaDB/MySQL database is and how to log in.
struct DbTarget {
    std::string host = "localhost";
    unsigned port = 0;  // 0: the connector's default (3306)
    std::string user;
    std::string password;
    std::string database;
    std::string socket;  // unix socket path; wins over host/port when set

    // mysql://user:pass@host:port/name  or  mysql://user@localhost/name?socket=/path/to.sock
    // (user and password percent-encoded where needed). Throws std::invalid_argument.
    static DbTarget parse(const std::string& url);
    std::string describe() const;  // for logs: no password
};

std::string percentDecode(const std::string& s);
std::string percentEncode(const std::string& s);  // for the user part of URLs we print

}  // namespace ovreta::server

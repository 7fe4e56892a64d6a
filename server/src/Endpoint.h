#pragma once
#include "Credentials.h"
#include "Database.h"

#include <functional>
#include <memory>
#include <string>

namespace ovreta::server {

struct EndpointConfig {
    std::string host = "127.0.0.1";
    int port = 8765;
    int threads = 32;
    bool noAuth = false;
    std::string tlsCert;
    std::string tlsKey;
};

// POST /sql: one statement per request, run through the pool (see README "Configuration").
// GET /health: "ok" without credentials, for proxies and start-up checks; tells nothing else.
class Endpoint {
  public:
    Endpoint(EndpointConfig config, ConnectionPool& pool, const Credentials* credentials);
    ~Endpoint();
    // Binds and serves until stop(); false if the address cannot be bound.
    bool run(const std::function<void()>& onListening);
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

bool isLoopbackHost(const std::string& host);

}  // namespace ovreta::server

#pragma once
#include "DbTarget.h"

#include <sys/types.h>

#include <string>

namespace ovreta::server {

// A MariaDB that belongs to one folder: initialised there on first use, run as our child on a
// unix socket (no TCP), stopped with us. The folder is kept private (0700) because its root
// account has no password: whoever can reach the socket is the administrator.
class PrivateMariaDb {
  public:
    explicit PrivateMariaDb(std::string dir);
    ~PrivateMariaDb();  // stops the child if we started it
    PrivateMariaDb(const PrivateMariaDb&) = delete;
    PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

    // Initialises if needed and starts mariadbd, or attaches to one already serving this folder.
    void start();
    void stop();
    // The admin account on database "ovreta" (created if missing).
    DbTarget adminTarget() const;
    const std::string& dir() const { return dir_; }

    static std::string defaultDir();  // $XDG_DATA_HOME/ovreta, else ~/.local/share/ovreta

  private:
    std::string socketPath() const;
    bool answers() const;
    std::string dir_;
    std::string socket_;
    pid_t child_ = -1;
};

}  // namespace ovreta::server

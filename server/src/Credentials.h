#pragma once
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace ovreta::server {

// The endpoint's HTTP Basic users, kept hashed in a file of lines
//   user:pbkdf2-sha256:ITERATIONS:SALT_HEX:HASH_HEX
// ('#' starts a comment). A pair that checked out once is remembered (as a keyed digest, never
// the password) so the slow hash runs once per client, not once per statement.
class Credentials {
  public:
    static Credentials load(const std::string& path);  // a missing file gives no users
    bool empty() const { return entries_.empty(); }
    bool verify(const std::string& user, const std::string& password) const;

    // Adds or replaces one user in the file (created with mode 0600).
    static void setUser(const std::string& path, const std::string& user, const std::string& password);

    Credentials() = default;
    Credentials(Credentials&& o) noexcept
        : entries_(std::move(o.entries_)), cacheKey_(std::move(o.cacheKey_)) {}

  private:
    struct Entry {
        std::string user;
        int iterations = 0;
        std::string salt;
        std::string hash;
    };
    std::vector<Entry> entries_;
    std::string cacheKey_;
    mutable std::mutex cacheMutex_;
    mutable std::unordered_set<std::string> verified_;
};

}  // namespace ovreta::server

/*
 * Sends HTTP requests through one libcurl easy handle per HttpClient and turns each answer into an
 * HttpReply. postSql form-encodes the statement as sql=…, and it, postBody and get all go through
 * perform. perform resets the handle, points the body and header callbacks at the reply being
 * filled, and records the status and any transport error. The process-wide libcurl initialisation
 * is guarded by call_once, so clients constructed on several threads at once run it a single time.
 */
#include "HttpClient.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace ovreta::test {
namespace {

// libcurl may call this once per chunk. Returning size * n reports every byte as consumed, and any
// other value would abort the transfer.
size_t onBody(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// libcurl calls this once per header line. The status line and the blank end line have no colon
// and are skipped. "Content-Type: text/html\r\n" is stored as "content-type" → "text/html", and a
// later line with the same name overwrites an earlier one.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
    std::string line(data, size * n);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
    }
    return size * n;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

}  // namespace

// " " becomes "+", and each other byte outside the kept set becomes %XX. For example, "a b=1"
// gives "a+b%3D1", and "é" (bytes C3 A9) gives "%C3%A9".
std::string formEncode(const std::string& text) {
    // The desk's form encoding: blank as "+", everything but letters, digits and *-._ as %XX of the UTF-8 bytes.
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out.push_back(static_cast<char>(c));
        else if (c == ' ')
            out.push_back('+');
        else {
            out.push_back('%');
            // The high nibble comes first, then the low one. 0x3D gives '3' then 'D'.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

HttpClient::HttpClient() {
    globalInit();
    curl_ = curl_easy_init();
    if (!curl_) throw std::runtime_error("curl_easy_init failed");
}

HttpClient::~HttpClient() { curl_easy_cleanup(curl_); }

HttpReply HttpClient::postSql(const std::string& url, const std::string& sql) {
    return postBody(url, "sql=" + formEncode(sql));
}

HttpReply HttpClient::postBody(const std::string& url, const std::string& body) {
    return perform(url, &body);
}

HttpReply HttpClient::get(const std::string& url) { return perform(url, nullptr); }

HttpReply HttpClient::perform(const std::string& url, const std::string* body) {
    HttpReply r;
    // Reset clears the options of the previous request, so a get() after a POST sends no leftover
    // POST fields. The cached connection is kept, which lets one client reuse its connection
    // across statements.
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    // Without NOSIGNAL, timeouts would rely on signals, which libcurl warns against when several
    // threads run transfers.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &r.headers);
    if (insecure_) {
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    curl_slist* headers = nullptr;
    if (body) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        // An empty "Expect:" stops libcurl from sending Expect: 100-continue and waiting on it
        // before large bodies.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        // POSTFIELDS is not copied, so body must stay alive until curl_easy_perform returns, which
        // it does because it belongs to the caller.
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body->data());
        // An explicit size makes libcurl send every byte of the body instead of measuring it with
        // strlen.
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    const CURLcode rc = curl_easy_perform(curl_);
    if (rc != CURLE_OK) r.error = curl_easy_strerror(rc);
    // If no response arrived, status stays 0 and error holds libcurl's message.
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.status);
    curl_slist_free_all(headers);
    return r;
}

}  // namespace ovreta::test

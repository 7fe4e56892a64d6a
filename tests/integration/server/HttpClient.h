#pragma once
// A small libcurl client for the server tests: one handle per object, so a client keeps its
// connection alive across statements like the desk does.
#include <curl/curl.h>

#include <map>
#include <string>

namespace ovreta::test {

struct HttpReply {
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string error;                           // transport error, empty when the request completed
    bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class HttpClient {
  public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POST sql=<form-encoded statement>, as the desk sends it.
    HttpReply postSql(const std::string& url, const std::string& sql);
    // POST of a raw body with the form content type.
    HttpReply postBody(const std::string& url, const std::string& body);
    HttpReply get(const std::string& url);
    void setInsecureTls(bool on) { insecure_ = on; }

  private:
    HttpReply perform(const std::string& url, const std::string* body);
    CURL* curl_;
    bool insecure_ = false;
};

std::string formEncode(const std::string& text);

}  // namespace ovreta::test

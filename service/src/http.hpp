// The service's own view of an HTTP exchange: the request as the routes read it, the reply they
// fill, and the table that maps a method and a path to a route. Nothing here knows the server
// library underneath (http_server.*).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vodozor::service {

// Header names compare without regard to ASCII case.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::multimap<std::string, std::string, HeaderNameLess>;

// One part of a multipart/form-data body.
struct FormPart {
  std::string name;
  std::string filename;  // empty for a text field
  std::string contentType;
  std::string content;
};

struct Request {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // percent-decoded, without the query
  Headers headers;
  std::multimap<std::string, std::string> params;  // the query, decoded
  std::string body;
  std::vector<FormPart> parts;  // a multipart/form-data body, once parsed
  std::string remote_addr;
  std::smatch matches;  // the groups of the route's pattern

  bool has_header(const std::string& name) const { return headers.contains(name); }
  std::string get_header_value(const std::string& name) const;
  bool has_param(const std::string& name) const { return params.contains(name); }
  std::string get_param_value(const std::string& name) const;
  bool is_multipart_form_data() const;
  bool has_file(const std::string& name) const;
  FormPart get_file_value(const std::string& name) const;
};

struct Response {
  int status = 200;
  Headers headers;
  std::string body;
  // When set, the reply is this file (a single byte range of it when the request asks for one).
  std::optional<std::filesystem::path> file;

  void set_header(const std::string& name, const std::string& value);
  void set_content(std::string content, const std::string& type);
  std::string get_header_value(const std::string& name) const;
};

using Handler = std::function<void(const Request&, Response&)>;

// Routes by method and a pattern the whole decoded path must match.
class Router {
 public:
  void Get(const std::string& pattern, Handler handler) { add("GET", pattern, std::move(handler)); }
  void Post(const std::string& pattern, Handler handler) {
    add("POST", pattern, std::move(handler));
  }
  void Put(const std::string& pattern, Handler handler) { add("PUT", pattern, std::move(handler)); }
  void Delete(const std::string& pattern, Handler handler) {
    add("DELETE", pattern, std::move(handler));
  }
  // Runs the route of `req` (a HEAD request runs its GET route); false when none matches.
  bool dispatch(Request& req, Response& res) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  void add(const std::string& method, const std::string& pattern, Handler handler);
  std::vector<Route> routes_;
};

// Decodes %XX escapes (and '+' as a space when `plusIsSpace`); nullopt for a broken escape or
// a decoded NUL.
std::optional<std::string> percentDecode(const std::string& text, bool plusIsSpace);
// The query of a request target as name/value pairs; nullopt when an escape is broken.
std::optional<std::multimap<std::string, std::string>> parseQuery(const std::string& query);
// The parts of a multipart/form-data body whose Content-Type header is `contentType`; nullopt
// when the body does not follow that form or holds more than `maxParts` parts.
std::optional<std::vector<FormPart>> parseMultipart(const std::string& contentType,
                                                    const std::string& body,
                                                    std::size_t maxParts = 64);

}  // namespace vodozor::service

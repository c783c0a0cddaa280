// Feeds bytes to a connection the way the server reads them: Boost.Beast's request parser with
// the service's head bound, the service's checks on the finished head, then the body under the
// service's body bound and, for a multipart form, the service's multipart parser.
#include <boost/asio/buffer.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "http.hpp"
#include "http_head.hpp"
#include "vodozor/service/server.hpp"

namespace bhttp = boost::beast::http;
using namespace vodozor::service;

namespace {

// Puts `data` into `parser` as reads arriving in pieces would; returns the bytes consumed.
std::size_t feed(RequestParser& parser, const char* data, std::size_t size,
                 boost::beast::error_code& ec) {
  std::size_t used = 0;
  while (used < size && !parser.is_done()) {
    const auto n = parser.put(boost::asio::buffer(data + used, size - used), ec);
    used += n;
    if (ec == bhttp::error::need_more) {
      ec = {};
      break;
    }
    if (ec || n == 0) break;
    if (parser.is_header_done()) break;  // the server stops at the head, then checks it
  }
  return used;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ServerOptions options;  // the server's defaults
  const ConnectionLimits& limits = options.connections;
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t offset = 0;
  // Several requests may share a connection; each gets a new parser, as in the server.
  for (int served = 0; served < limits.keepAliveRequests && offset < size; ++served) {
    RequestParser parser;
    prepareParser(parser, limits.maxHeaderBytes);
    boost::beast::error_code ec;
    offset += feed(parser, text + offset, size - offset, ec);
    if (ec || !parser.is_header_done()) return 0;
    Request req;
    const auto verdict = checkHead(parser, "127.0.0.1", limits.largeBodyBytes, req);
    if (verdict.status != 0) {
      if (verdict.status < 400 || verdict.status > 431) __builtin_trap();
      return 0;  // the connection ends after a refusal
    }
    if (!verdict.bodyAnnounced) continue;
    if (!boundBody(parser, options.maxBodyBytes)) return 0;  // 413: the connection ends
    while (!parser.is_done() && offset < size) {
      const auto n = parser.put(boost::asio::buffer(text + offset, size - offset), ec);
      offset += n;
      if (ec == bhttp::error::need_more) return 0;  // the rest never came
      if (ec) return 0;                             // 400 or 413: the connection ends
      if (n == 0) return 0;
    }
    if (!parser.is_done()) return 0;
    req.body = parser.get().body();
    if (req.body.size() > options.maxBodyBytes) __builtin_trap();
    if (req.is_multipart_form_data()) {
      (void)parseMultipart(req.get_header_value("Content-Type"), req.body);
    }
    if (!parser.keep_alive()) return 0;
  }
  return 0;
}

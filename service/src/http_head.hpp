// A request head as the server reads it: Boost.Beast's parser bounded by the service's head size,
// then the service's own checks on what the parser accepted (target, body framing, length).
#pragma once

#include <utility>  // before Asio, whose C++20 parts use std::exchange

#include <boost/beast/http.hpp>
#include <cstddef>
#include <string>

#include "http.hpp"

namespace vodozor::service {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Readies a new parser for one request: a head of at most `maxHeaderBytes`; the body is bounded
// later, once the head has passed the service's checks.
void prepareParser(RequestParser& parser, std::size_t maxHeaderBytes);

struct HeadVerdict {
  int status = 0;  // 0: the head passes; otherwise the refusal's status and detail
  std::string detail;
  bool bodyAnnounced = false;  // a chunked body or a Content-Length over 0
  bool large = false;          // chunked, or longer than `largeBodyBytes`: read in turns
};

// Fills `req` from the finished head of `parser` and checks it: a target whose path decodes and
// starts with '/', a query that decodes, not both chunked and Content-Length, and a length (or
// chunks) for every POST, PUT and PATCH.
HeadVerdict checkHead(const RequestParser& parser, const std::string& remoteAddress,
                      std::size_t largeBodyBytes, Request& req);

// Bounds the body still to be read to `limit` bytes. False when the head announced a longer one:
// the parser would otherwise set aside the announced length (up to the whole address space)
// before reading a byte of it, so the request is refused (413) first.
bool boundBody(RequestParser& parser, std::size_t limit);

}  // namespace vodozor::service

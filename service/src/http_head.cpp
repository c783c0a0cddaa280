/*
 * Turns the parser's finished head into the service's Request and decides whether the request may
 * go on. On one parser, prepareParser comes first and leaves the body unbounded, checkHead then
 * judges target and framing, and boundBody sets the body's limit once the caller knows it.
 */
#include "http_head.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vodozor::service {

void prepareParser(RequestParser& parser, std::size_t maxHeaderBytes) {
  // The parser takes this limit in 32 bits, so a larger size is capped rather than cut to its low
  // bits.
  parser.header_limit(static_cast<std::uint32_t>(
      std::min<std::size_t>(maxHeaderBytes, std::numeric_limits<std::uint32_t>::max())));
  // The service's checks on the head come first: the parser's own bound is set after them.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

HeadVerdict checkHead(const RequestParser& parser, const std::string& remoteAddress,
                      std::size_t largeBodyBytes, Request& req) {
  const auto& head = parser.get();
  req.method = std::string(head.method_string());
  req.target = std::string(head.target());
  req.remote_addr = remoteAddress;
  for (const auto& field : head) {
    req.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  }
  // For "/a%20b?x=1" the path becomes "/a b" and the query "x=1"; without a '?', substr(0, npos)
  // takes the whole target.
  const auto query = req.target.find('?');
  auto path = percentDecode(req.target.substr(0, query), false);
  auto params = parseQuery(query == std::string::npos ? "" : req.target.substr(query + 1));
  if (!path || !params || !path->starts_with("/")) return {400, "bad_request"};
  req.path = std::move(*path);
  req.params = std::move(*params);

  const auto length = parser.content_length();
  const bool chunked = parser.chunked();
  if (chunked && req.has_header("Content-Length")) return {400, "bad_request"};
  HeadVerdict verdict;
  verdict.bodyAnnounced = chunked || length.value_or(0) > 0;
  if (!chunked && !length &&
      (req.method == "POST" || req.method == "PUT" || req.method == "PATCH")) {
    verdict.status = 411;
    verdict.detail = "length_required";
    return verdict;
  }
  // Bodies longer than a few requests need (or of unknown length) take a turn first.
  verdict.large = verdict.bodyAnnounced && (chunked || *length > largeBodyBytes);
  return verdict;
}

bool boundBody(RequestParser& parser, std::size_t limit) {
  const auto length = parser.content_length();
  // A chunked body has no length to test here; the parser's limit stops it while it is read.
  if (length && *length > limit) return false;
  parser.body_limit(limit);
  return true;
}

}  // namespace vodozor::service

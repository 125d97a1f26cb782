#pragma once

#include <string_view>

namespace zentavir::balancer {

/// Reads a request's header lines one by one (names as written) and says whether a proxy in
/// front of the service could read the head otherwise: two Content-Length headers, a
/// Content-Length beside a Transfer-Encoding, white space in a header's name (before its
/// colon), an HTTP/1.1 request without a Host, or a request with two.
class HeadCheck {
  public:
    void Add(std::string_view name);

    /// Why the head must be refused (400), or an empty view when it is sound.
    std::string_view Verdict(std::string_view version) const;

  private:
    int lengths_ = 0;
    bool chunked_ = false;
    int hosts_ = 0;
    bool spaced_name_ = false;
};

}  // namespace zentavir::balancer

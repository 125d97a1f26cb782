#pragma once

#include <memory>
#include <string>

#include "balancer/server/service_options.h"

struct MHD_Daemon;
struct MHD_Response;

namespace zentavir::balancer {

/// The balancing service over HTTP (libmicrohttpd): GET / and GET /balance.php, running on its
/// own threads from construction to destruction. Move-free: it is handed to libmicrohttpd.
class BalanceHttpService {
  public:
    /// Starts listening. Throws std::runtime_error when the address cannot be used.
    explicit BalanceHttpService(const ServiceOptions& options);
    ~BalanceHttpService();
    BalanceHttpService(const BalanceHttpService&) = delete;
    BalanceHttpService& operator=(const BalanceHttpService&) = delete;

    /// The address it listens on, as "http://127.0.0.1:8731/".
    std::string Url() const;

  private:
    struct Responses;
    std::unique_ptr<Responses> fixed_;  // the pages that never change, built once
    MHD_Daemon* daemon_ = nullptr;
    std::string host_;
    unsigned port_ = 0;
};

}  // namespace zentavir::balancer

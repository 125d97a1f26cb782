#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace zentavir::balancer {

/// One label of a sample: name and value, as in {route="/balance.php"}.
using MetricLabel = std::pair<std::string_view, std::string_view>;

/// Writes the Prometheus text exposition format (version 0.0.4) into a string: each family's
/// "# HELP" and "# TYPE" lines, then its samples, label values escaped as the format asks.
class MetricsExposition {
  public:
    /// Starts a family; `type` is "counter", "gauge" or "histogram".
    void Family(std::string_view name, std::string_view type, std::string_view help);
    void Sample(std::string_view name, std::initializer_list<MetricLabel> labels,
                std::uint64_t value);
    void Sample(std::string_view name, std::initializer_list<MetricLabel> labels, double value);

    /// The text so far.
    const std::string& Text() const { return text_; }

  private:
    void SampleStart(std::string_view name, std::initializer_list<MetricLabel> labels);

    std::string text_;
};

/// A number as the format writes it: the shortest text that reads back as the same double, in
/// plain decimals from 0.0001 up to 10^15 ("0.0001", "2.5"), "+Inf" for infinity.
std::string MetricNumber(double value);

}  // namespace zentavir::balancer

#pragma once

#include <string>

namespace zentavir::balancer {

/// The value of the sample written exactly as `series` ("name{label=\"value\",...}") in a
/// metrics text, or "absent".
std::string SampleValue(const std::string& text, const std::string& series);

}  // namespace zentavir::balancer

#include "balancer/charge_reading.h"

#include <utility>

#include "balancer/reaction/read_reaction.h"

namespace zentavir::balancer {
namespace {

// Bounds on the readings, so that a refusal never costs much more than an answer: a reaction
// with four unclear charges of two readings each is still read every way.
constexpr std::size_t kMostCandidates = 16;
constexpr std::size_t kMostReads = 64;

class CandidateWalk {
  public:
    std::vector<ChargeReadingCandidate> From(std::string_view typed) && {
        Walk(typed, "");
        return std::move(found_);
    }

  private:
    // Reads `text` (reached by reading `hint` so far) every way its next unclear charge allows.
    void Walk(std::string_view text, const std::string& hint) {
        if (found_.size() >= kMostCandidates || reads_ >= kMostReads) return;
        ++reads_;
        std::vector<ChargeReading> readings = UnclearChargeReadings(text);
        if (readings.empty()) {
            if (!hint.empty()) found_.push_back({std::string(text), hint});
            return;
        }
        for (ChargeReading& reading : readings) {
            Walk(reading.text, hint.empty() ? reading.species : hint + ", " + reading.species);
        }
    }

    std::vector<ChargeReadingCandidate> found_;
    std::size_t reads_ = 0;
};

}  // namespace

std::vector<ChargeReadingCandidate> ChargeReadingCandidates(std::string_view typed) {
    return CandidateWalk().From(typed);
}

}  // namespace zentavir::balancer

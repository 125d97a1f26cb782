#include "balancer/explain/atomic_weights.h"

#include <array>
#include <string_view>

#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

// The abridged standard atomic weights of IUPAC's Commission on Isotopic Abundances and Atomic
// Weights (CIAAW), "Standard atomic weights of the elements 2021" (T. Prohaska et al., Pure Appl.
// Chem. 94 (2022) 573–600), Table 2, with the conventional value for each element whose weight
// is given as an interval (H 1.008, C 12.011, O 15.999, S 32.06, Cl 35.45, Pb 207.2, ...): the
// values school books and the periodic tables printed from that table use. An element with no
// standard atomic weight has the mass number of its longest-lived known isotope, in brackets.
// Kept as text so that every value is exact: 15.999 is 15999/1000.
constexpr std::array<std::string_view, kElementCount> kWeights = {
    "1.008",  "4.0026", "6.94",   "9.0122", "10.81",  "12.011", "14.007", "15.999", "18.998",
    "20.180", "22.990", "24.305", "26.982", "28.085", "30.974", "32.06",  "35.45",  "39.95",
    "39.098", "40.078", "44.956", "47.867", "50.942", "51.996", "54.938", "55.845", "58.933",
    "58.693", "63.546", "65.38",  "69.723", "72.630", "74.922", "78.971", "79.904", "83.798",
    "85.468", "87.62",  "88.906", "91.222", "92.906", "95.95",  "[97]",   "101.07", "102.91",
    "106.42", "107.87", "112.41", "114.82", "118.71", "121.76", "127.60", "126.90", "131.29",
    "132.91", "137.33", "138.91", "140.12", "140.91", "144.24", "[145]",  "150.36", "151.96",
    "157.25", "158.93", "162.50", "164.93", "167.26", "168.93", "173.05", "174.97", "178.49",
    "180.95", "183.84", "186.21", "190.23", "192.22", "195.08", "196.97", "200.59", "204.38",
    "207.2",  "208.98", "[209]",  "[210]",  "[222]",  "[223]",  "[226]",  "[227]",  "232.04",
    "231.04", "238.03", "[237]",  "[244]",  "[243]",  "[247]",  "[247]",  "[251]",  "[252]",
    "[257]",  "[258]",  "[259]",  "[266]",  "[267]",  "[268]",  "[269]",  "[270]",  "[269]",
    "[278]",  "[281]",  "[282]",  "[285]",  "[286]",  "[289]",  "[290]",  "[293]",  "[294]",
    "[294]",
};

AtomicWeight Parse(std::string_view text) {
    AtomicWeight weight;
    if (text.front() == '[') {
        weight.standard = false;
        text = text.substr(1, text.size() - 2);
    }
    const std::size_t point = text.find('.');
    std::string digits(text);
    mpz_class denominator = 1;
    if (point != std::string_view::npos) {
        digits.erase(point, 1);
        mpz_ui_pow_ui(denominator.get_mpz_t(), 10, text.size() - point - 1);
    }
    weight.value = mpq_class(mpz_class(digits, 10), denominator);
    weight.value.canonicalize();
    return weight;
}

}  // namespace

const AtomicWeight& AtomicWeightOf(int number) {
    static const std::array<AtomicWeight, kElementCount> weights = [] {
        std::array<AtomicWeight, kElementCount> parsed;
        for (std::size_t i = 0; i < kElementCount; ++i) parsed[i] = Parse(kWeights[i]);
        return parsed;
    }();
    return weights.at(static_cast<std::size_t>(number - 1));
}

}  // namespace zentavir::balancer::explain

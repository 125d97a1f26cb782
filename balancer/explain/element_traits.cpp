#include "balancer/explain/element_traits.h"

#include <array>

#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

// Pauling electronegativities (hundredths), from the values collected in the CRC Handbook of
// Chemistry and Physics (A. L. Allred's revision of Pauling's scale); 0 where none is known.
constexpr std::array<int, kElementCount> kElectronegativity = {
    220, 0,   98,  157, 204, 255, 304, 344, 398, 0,    // H..Ne
    93,  131, 161, 190, 219, 258, 316, 0,   82,  100,  // Na..Ca
    136, 154, 163, 166, 155, 183, 188, 191, 190, 165,  // Sc..Zn
    181, 201, 218, 255, 296, 300, 82,  95,  122, 133,  // Ga..Zr
    160, 216, 190, 220, 228, 220, 193, 169, 178, 196,  // Nb..Sn
    205, 210, 266, 260, 79,  89,  110, 112, 113, 114,  // Sb..Nd
    113, 117, 120, 120, 110, 122, 123, 124, 125, 110,  // Pm..Yb
    127, 130, 150, 236, 190, 220, 220, 228, 254, 200,  // Lu..Hg
    162, 233, 202, 200, 220, 220, 70,  90,  110, 130,  // Tl..Th
    150, 138, 136, 128, 113, 128, 130, 130, 130, 130,  // Pa..Fm
    130, 130, 130, 0,   0,   0,   0,   0,   0,   0,    // Md..Ds
    0,   0,   0,   0,   0,   0,   0,   0,              // Rg..Og
};

// Nonmetals and metalloids, with the lowest state each takes in a compound; 0 marks the noble
// gases, which have none. Everything else is a metal.
struct Nonmetal {
    int number;
    int lowest;
};
constexpr Nonmetal kNonmetals[] = {
    {1, -1},  {2, 0},   {5, -3},  {6, -4}, {7, -3},  {8, -2},  {9, -1},   {10, 0},  {14, -4},
    {15, -3}, {16, -2}, {17, -1}, {18, 0}, {32, -4}, {33, -3}, {34, -2},  {35, -1}, {36, 0},
    {51, -3}, {52, -2}, {53, -1}, {54, 0}, {85, -1}, {86, 0},  {117, -1}, {118, 0},
};

constexpr int kAlkali[] = {3, 11, 19, 37, 55, 87};
constexpr int kAlkalineEarth[] = {4, 12, 20, 38, 56, 88};
constexpr int kHalogens[] = {9, 17, 35, 53, 85};

std::array<ElementTraits, kElementCount> MakeTraits() {
    std::array<ElementTraits, kElementCount> traits;
    for (std::size_t i = 0; i < kElementCount; ++i) {
        traits[i].electronegativity = kElectronegativity[i];
        traits[i].metal = true;
    }
    for (const Nonmetal& nonmetal : kNonmetals) {
        ElementTraits& t = traits[nonmetal.number - 1];
        t.metal = false;
        if (nonmetal.lowest != 0) t.lowest_state = nonmetal.lowest;
    }
    for (const int n : kAlkali) traits[n - 1].alkali = true;
    for (const int n : kAlkalineEarth) traits[n - 1].alkaline_earth = true;
    for (const int n : kHalogens) traits[n - 1].halogen = true;
    return traits;
}

}  // namespace

const ElementTraits& TraitsOf(int number) {
    static const std::array<ElementTraits, kElementCount> traits = MakeTraits();
    return traits.at(static_cast<std::size_t>(number - 1));
}

}  // namespace zentavir::balancer::explain

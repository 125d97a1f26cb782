#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "balancer/reaction/elements.h"
#include "balancer/reaction/read_reaction.h"

namespace zentavir::balancer {

/// The cells of one of the solver's matrices, zeroed, in memory the calling thread keeps between
/// calls. A large reaction's element matrix and its residue copy are each over 100 KiB: taken
/// fresh from the heap on every call, they cost page faults on new memory and give it back to the
/// system at the end (glibc trims the heap's top past 128 KiB free), a third of the time of a
/// 100-species balance. Each thread keeps a few blocks, as large as the largest matrix a reaction
/// the reader takes can need, and hands them out again, last given first taken.
template <class T>
class KeptCells {
    static_assert(std::is_trivially_copyable_v<T>, "only plain numbers are kept");

  public:
    /// Rows of the largest matrix the solver makes: every element, the charge and a sum.
    static constexpr std::size_t kMostCells =
        (static_cast<std::size_t>(kElementCount) + 2) * (kMaxSpecies + 1);
    /// Blocks kept per thread and cell type: as many as the solver holds at once.
    static constexpr std::size_t kKept = 4;

    explicit KeptCells(std::size_t size = 0) : cells_(Take(size)) {}
    KeptCells(const KeptCells& other) : cells_(Take(0)) {
        cells_.assign(other.cells_.begin(), other.cells_.end());
    }
    KeptCells(KeptCells&& other) noexcept : cells_(std::move(other.cells_)) {}
    KeptCells& operator=(KeptCells other) noexcept {
        cells_.swap(other.cells_);
        return *this;
    }
    ~KeptCells() { Give(std::move(cells_)); }

    std::size_t size() const { return cells_.size(); }
    T* data() { return cells_.data(); }
    const T* data() const { return cells_.data(); }
    T& operator[](std::size_t i) { return cells_[i]; }
    const T& operator[](std::size_t i) const { return cells_[i]; }

  private:
    // The blocks a thread keeps. Their list never grows past kKept, so giving one back never
    // allocates; at the thread's end they are freed, and whatever is given back after that is
    // simply freed too.
    struct Store {
        Store() { blocks.reserve(kKept); }
        ~Store() { gone = true; }
        std::vector<std::vector<T>> blocks;
    };
    static inline thread_local bool gone = false;

    static Store* ThisThreads() {
        if (gone) return nullptr;
        thread_local Store store;
        return &store;
    }

    static std::vector<T> Take(std::size_t size) {
        std::vector<T> cells;
        if (Store* store = ThisThreads(); store != nullptr && !store->blocks.empty()) {
            cells = std::move(store->blocks.back());
            store->blocks.pop_back();
        }
        // Sized once for the largest: a block never grows again, and a block taken fresh costs
        // address space only, its pages coming in as the cells are used.
        if (cells.capacity() < size && size <= kMostCells) cells.reserve(kMostCells);
        cells.assign(size, T{});
        return cells;
    }

    static void Give(std::vector<T>&& cells) noexcept {
        if (cells.capacity() == 0 || cells.capacity() > kMostCells) return;
        Store* store = ThisThreads();
        if (store == nullptr || store->blocks.size() == kKept) return;
        store->blocks.push_back(std::move(cells));  // within the reserved room: no allocation
    }

    std::vector<T> cells_;
};

}  // namespace zentavir::balancer

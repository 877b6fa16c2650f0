#pragma once

// Makes a read of destroyed memory show in a build without sanitizers: the object is deleted and a block of
// its size is taken at once and filled with 0xA5 bytes. The allocator hands the block just freed to the next
// request of its size, so a dangling reference then reads garbage (and crashes) instead of the old values.
#include <cstring>
#include <memory>
#include <vector>

namespace halvex::test {

class FreedMemory {
public:
    template <typename T>
    void destroy(std::unique_ptr<T>& object) {
        object.reset();
        take(sizeof(T));
    }
    // Takes a block of U's size as well: for a part the destroyed object owned and deleted with it.
    template <typename U>
    void reuse() {
        take(sizeof(U));
    }

private:
    void take(std::size_t size) {
        auto* block = new unsigned char[size];
        std::memset(block, 0xA5, size);
        m_blocks.emplace_back(block);
    }

    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
};

}  // namespace halvex::test

// Feeds bytes to the version resource reader as the about box would: every block found, and
// every block inside it, lies within the bytes given, and a product version is read only from a
// root block whose fixed information fits.
#include "dialogs/about_core.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Walk(const uint8_t* data, size_t size, const uint8_t* begin, const uint8_t* end) {
    while (size > 0) {
        lumo::VersionBlock block;
        if (!lumo::ReadVersionBlock(data, size, &block))
            return;
        if (block.Bytes > size || block.Value < data || block.Value + block.ValueBytes > end ||
            block.Children < begin || block.Children + block.ChildrenBytes > data + block.Bytes ||
            block.ChildrenBytes >= block.Bytes) // each level shorter than the one above
            std::abort();
        Walk(block.Children, block.ChildrenBytes, begin, end);
        size_t next = (block.Bytes + 3) & ~size_t{3};
        if (next >= size)
            return;
        data += next;
        size -= next;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The resource as the loader gives it: exactly its bytes.
    std::vector<uint8_t> resource(data, data + size);
    Walk(resource.data(), resource.size(), resource.data(), resource.data() + resource.size());
    uint32_t ms = 0, ls = 0;
    if (lumo::ReadProductVersion(resource.data(), resource.size(), &ms, &ls) &&
        (resource.size() < 6 + 32 + 2 + 52 || resource[0x28] != 0xBD || resource[0x2B] != 0xFE))
        std::abort();
    return 0;
}

/*
 * Asks VirtualQuery about one region of pages after another until the whole range is covered, and
 * answers false at the first region that cannot be read.
 */
#include "db/ReadableMemory.h"

#include <cstdint>

#include <windows.h>

namespace orbex::db {

bool isReadableMemory(const void* address, std::size_t size)
{
    if (!address)
        return false;
    auto from = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t end = from + size;
    // A range that wraps past the top of the address space ends below its start; the loop would
    // skip it and answer true.
    if (end < from)
        return false;
    constexpr DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ
                               | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // Every region the bytes touch must be committed and readable (no guard page).
    while (from < end) {
        MEMORY_BASIC_INFORMATION info = {};
        if (VirtualQuery(reinterpret_cast<LPCVOID>(from), &info, sizeof info) != sizeof info)
            return false;
        if (info.State != MEM_COMMIT || (info.Protect & readable) == 0
            || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0)
            return false;
        const std::uintptr_t regionEnd = reinterpret_cast<std::uintptr_t>(info.BaseAddress)
                                         + info.RegionSize;
        if (regionEnd <= from)
            return false;
        // Regions end at page borders, so a block may span several.
        from = regionEnd;
    }
    return true;
}

} // namespace orbex::db

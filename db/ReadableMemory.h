#pragma once

#include <cstddef>

namespace orbex::db {

// Whether `size` bytes from `address` can be read by this process without a fault, asked of
// the operating system without reading through the pointer. A pointer handed over by another
// program is checked with it before a library that would read through it sees it.
bool isReadableMemory(const void* address, std::size_t size);

} // namespace orbex::db

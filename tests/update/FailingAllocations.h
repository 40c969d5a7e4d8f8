#pragma once

// The failing-allocation model: while armed, every allocation of the process from the n-th on fails (malloc,
// calloc and realloc return null), as the C++ allocator, the toolkit and the database engine meet a memory
// shortage at that point. Meant for a child process (inChild): a failure point each. Not built where the address
// sanitizer keeps the allocator for itself (available() is false there).
namespace failing {

bool available();
// Arms the model: the n-th allocation from now on (counting from 1) and every one after it fail.
void failFrom(long n);
// Disarms it; returns how many allocations were asked for while it was armed.
long stop();

}  // namespace failing

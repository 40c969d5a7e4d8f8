/*
 * Replaces malloc, calloc and realloc so that, once armed, every allocation from a chosen count
 * onward returns null and the rest pass to the C library's __libc_ functions. failFrom resets the
 * count, sets the threshold and arms the model, in that order. Each replaced call then goes
 * through fails(), which counts the request and compares the count to the threshold. stop disarms
 * and returns the count. Under the address sanitizer the replacements are not compiled in, and
 * available() reports false.
 */
#include "FailingAllocations.h"

#include "support/Skip.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<bool> armed{false};
std::atomic<long> asked{0};
std::atomic<long> failingFrom{0};

[[maybe_unused]] bool fails()
{
    if (!armed.load(std::memory_order_relaxed))
        return false;
    // Counting starts at 1: with failingFrom 3, the first two requests see 1 and 2 and succeed,
    // and the third and every later one fail.
    return asked.fetch_add(1, std::memory_order_relaxed) + 1 >= failingFrom.load(std::memory_order_relaxed);
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define FAILING_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FAILING_ALLOCATIONS 0
#endif
#endif
#ifndef FAILING_ALLOCATIONS
#define FAILING_ALLOCATIONS 1
#endif

#if FAILING_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size)
{
    return fails() ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    return fails() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size)
{
    return fails() ? nullptr : __libc_realloc(block, size);
}
}
#endif

namespace failing {

bool available()
{
    return FAILING_ALLOCATIONS != 0 && !skipping::kSanitized;
}

void failFrom(long n)
{
    asked = 0;
    failingFrom = n;
    // Arming comes last, so no request counts against a stale threshold or count.
    armed = true;
}

long stop()
{
    armed = false;
    return asked.load();
}

}  // namespace failing

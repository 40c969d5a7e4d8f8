#pragma once

#include "support/Skip.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <initializer_list>
#include <unistd.h>
#include <utility>
#include <vector>

inline constexpr bool kAddressSanitizer = skipping::kSanitized;

// Ends the case skipped in a build with the address sanitizer: its allocator reserves at its start more address
// space than any limit a case sets, so under a limit only the sanitizer's own bookkeeping (its stack depot, its
// quarantine) can fail, and only where it happens to need a new mapping: such a case would check nothing and pass
// or fail by chance. Every case that sets a limit (MemoryLimit, NoMemoryLeft, sweepShortage) skips so first.
#define SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS()                                                  \
    do {                                                                                           \
        if (kAddressSanitizer)                                                                     \
            SKIP_FOR(Lack::Sanitizer, "the sanitizer reserves more address space than any limit"); \
    } while (0)

// The address space the process uses now, in bytes; read without taking memory.
inline rlim_t addressSpaceInUse()
{
    char text[4096] = {};
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : ::read(fd, text, sizeof text - 1);
    if (fd >= 0)
        ::close(fd);
    const char* line = n > 0 ? std::strstr(text, "VmSize:") : nullptr;
    return line ? rlim_t(std::strtoull(line + 7, nullptr, 10)) * 1024 : 0;
}

// A process (a child of the test's: the limit holds for all its threads) with no more memory than `room` bytes
// besides what it holds: every block of 64 KB that its heap has free is taken first, so that what it gets more
// comes out of the room. All is given back with the object, and the limit taken away.
// In a build with the address sanitizer no limit is set: a case that comes here without its skip
// (SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS) ends its process at once, every time, saying so.
class MemoryLimit {
public:
    explicit MemoryLimit(rlim_t room)
    {
        if constexpr (kAddressSanitizer) {
            static constexpr char kRefused[] =
                "An address-space limit was to be set in a build with the address sanitizer, where none holds: the "
                "case must skip first (SKIP_WHERE_NO_ADDRESS_SPACE_LIMIT_HOLDS).\n";
            (void)!::write(STDERR_FILENO, kRefused, sizeof kRefused - 1);
            std::abort();
        }
        ::getrlimit(RLIMIT_AS, &old);
        blocks.reserve(std::size_t(1) << 17);
        const rlim_t inUse = addressSpaceInUse();
        const rlimit none{inUse, old.rlim_max};
        ::setrlimit(RLIMIT_AS, &none);
        while (blocks.size() < blocks.capacity()) {
            void* block = std::malloc(std::size_t(64) << 10);
            if (!block)
                break;
            blocks.push_back(block);
        }
        const rlimit some{inUse + room, old.rlim_max};
        ::setrlimit(RLIMIT_AS, &some);
    }
    ~MemoryLimit()
    {
        for (void* block : blocks)
            std::free(block);
        ::setrlimit(RLIMIT_AS, &old);
    }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

private:
    rlimit old{};
    std::vector<void*> blocks;
};

// A process with no memory left but `blocks` small blocks (256 bytes each): the limit set at what it holds, and
// the free fragments of its heap taken too, which the limit alone leaves (a small allocation still finds one).
// Stepping `blocks` up from 0 lets a step meet its shortage at each of its small allocations in turn. All is
// given back with the object.
class NoMemoryLeft {
public:
    explicit NoMemoryLeft(int blocks)
    {
        taken.reserve(std::size_t(1) << 20);
        small.reserve(std::size_t(1) << 22);
        limit = new MemoryLimit(0);
        for (auto [held, size] : {std::pair{&taken, 256}, std::pair{&small, 8}})
            while (held->size() < held->capacity())
                if (void* block = std::malloc(std::size_t(size)))
                    held->push_back(block);
                else
                    break;
        for (int i = 0; i < blocks && !taken.empty(); ++i) {
            std::free(taken.back());
            taken.pop_back();
        }
    }
    ~NoMemoryLeft()
    {
        for (std::vector<void*>* held : {&taken, &small})
            for (void* block : *held)
                std::free(block);
        delete limit;
    }
    NoMemoryLeft(const NoMemoryLeft&) = delete;
    NoMemoryLeft& operator=(const NoMemoryLeft&) = delete;

private:
    MemoryLimit* limit = nullptr;
    std::vector<void*> taken;
    std::vector<void*> small;
};

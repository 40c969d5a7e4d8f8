#pragma once

#include "support/Skip.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

inline constexpr bool kAddressSanitizer = skipping::kSanitized;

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
class MemoryLimit {
public:
    explicit MemoryLimit(rlim_t room)
    {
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

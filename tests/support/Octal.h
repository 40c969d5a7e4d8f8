#pragma once

#include <ios>
#include <ostream>

namespace testsupport {

// A file's mode or a umask as failure words show it: in octal, as chmod and umask take it ("0644", not 420).
struct Octal {
    unsigned bits;
    bool operator==(const Octal&) const = default;
};

inline Octal octal(unsigned bits)
{
    return Octal{bits};
}

inline std::ostream& operator<<(std::ostream& out, const Octal& mode)
{
    const std::ios_base::fmtflags was = out.flags();
    out << '0' << std::oct << mode.bits;
    out.flags(was);
    return out;
}

}  // namespace testsupport

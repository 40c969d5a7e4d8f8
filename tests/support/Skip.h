#pragma once

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>

// What a case needs that its run may not have. A developer's run skips a case that lacks it, with the reason. A
// CI run (CI=true) skips it only where that run is known not to have it: the ordinary user's run has no other
// user and no right of root's; root's run is no clerk whom a file mode stops; a sanitizer build cannot limit a
// process's address space. Everywhere else a CI run fails the case with the reason: a disk that should mount
// and does not (a tmpfs, an image, a FUSE disk: each is tried), a tool or server missing, a right lost.
// Each skip says under which lack it was counted and whether the run is known to lack it, so that a reader of a
// run's list of skips can judge. A look asked for by hand is no check the run lacked: the run lists it apart.
enum class Lack {
    OtherUser,   // another user taken in a child process
    RootsRight,  // another right only root has (a process of another user's own)
    NotRoot,     // a process that file modes stop, as they stop a clerk
    Sanitizer,   // an address space that a sanitizer does not reserve whole
    ByHand,      // a look asked for by hand (screenshots under Xvfb), never a check
    Means,       // anything else: a disk, a tool, a server, a limit every run is to have
};

namespace skipping {

inline bool underCi()
{
    return qgetenv("CI") == "true";
}

// Whether the address sanitizer is built in: it reserves more address space than any limit a test sets.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Whether this run is known not to have what `lack` names.
inline bool knownLack(Lack lack)
{
    switch (lack) {
    case Lack::OtherUser:
    case Lack::RootsRight:
        return ::geteuid() != 0;
    case Lack::NotRoot:
        return ::geteuid() == 0;
    case Lack::Sanitizer:
        return kSanitized;
    case Lack::ByHand:
        return true;
    case Lack::Means:
        return false;
    }
    return false;
}

// Whether a case lacking `lack` fails rather than skips.
inline bool mustFail(Lack lack)
{
    return underCi() && !knownLack(lack);
}

// The lack a skip was counted under, and the runs known to lack it.
inline std::string countedUnder(Lack lack)
{
    const char* what = "";
    const char* knownFor = nullptr;
    switch (lack) {
    case Lack::OtherUser:
        what = "another user";
        knownFor = "a run as a user";
        break;
    case Lack::RootsRight:
        what = "a right only root has";
        knownFor = "a run as a user";
        break;
    case Lack::NotRoot:
        what = "a process that file modes stop";
        knownFor = "a run as root";
        break;
    case Lack::Sanitizer:
        what = "an address space a limit holds";
        knownFor = "a sanitizer build";
        break;
    case Lack::ByHand:
        what = "a look asked for by hand";
        knownFor = "every run that does not ask for it";
        break;
    case Lack::Means:
        what = "a means every run is to have";
        break;
    }
    std::string words = "[counted under: ";
    words += what;
    if (knownFor == nullptr) {
        words += ", a lack known for no run; a CI run fails it]";
        return words;
    }
    words += knownLack(lack) ? ", a lack known for " : ", a lack known only for ";
    words += knownFor;
    words += knownLack(lack) ? "]" : "; a CI run fails it]";
    return words;
}

// The lack the current case skipped for (SKIP_FOR), for the run's list of skips (support/test_main.cpp): none
// where the case was skipped otherwise.
inline std::optional<Lack>& skippedFor()
{
    static std::optional<Lack> lack;
    return lack;
}

inline std::string text(const QString& why)
{
    return why.toStdString();
}
inline std::string text(const std::string& why)
{
    return why;
}
inline std::string text(const char* why)
{
    return why;
}

}  // namespace skipping

// Ends the case skipped with `why`, or failed with it where the run must have what it lacks (see Lack).
#define SKIP_FOR(lack, why)                                                                                      \
    do {                                                                                                         \
        const std::string why_ = skipping::text(why);                                                            \
        if (skipping::mustFail(lack))                                                                            \
            FAIL() << why_ << " (a CI run " << (::geteuid() == 0 ? "as root" : "as a user") << " must have it)"; \
        skipping::skippedFor() = (lack);                                                                         \
        GTEST_SKIP() << why_ << " " << skipping::countedUnder(lack);                                             \
    } while (0)

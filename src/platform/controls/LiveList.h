#pragma once

namespace platform {

// The live objects of one kind, listed without memory of their own: each object holds its link as a member, which
// joins the list as the object is made and leaves it as the object goes. The end of a run that ran short of memory
// still finds them, without a list of the toolkit's (which needs memory) or a walk of its widget trees.
template <class T>
class LiveLink {
public:
    explicit LiveLink(T* owner) noexcept : owner_(owner), next_(head())
    {
        if (next_)
            next_->prev_ = this;
        head() = this;
    }
    ~LiveLink()
    {
        if (prev_)
            prev_->next_ = next_;
        else
            head() = next_;
        if (next_)
            next_->prev_ = prev_;
    }
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;

    static const LiveLink* first() noexcept { return head(); }
    const LiveLink* next() const noexcept { return next_; }
    T* owner() const noexcept { return owner_; }

    // The objects' marks of the rounds of a walk (see firstUnmarked): a walk that runs the program's code for each
    // object, which may make or delete others, goes through them one at a time from the start of the list again.
    static unsigned newRound() noexcept { return ++round(); }
    void mark(unsigned r) const noexcept { marked_ = r; }
    // The first live object not marked in round `r` for which `pick` holds.
    template <class Pick>
    static T* firstUnmarked(unsigned r, const Pick& pick) noexcept
    {
        for (const LiveLink* l = head(); l; l = l->next_)
            if (l->marked_ != r && pick(*l->owner_)) {
                l->marked_ = r;
                return l->owner_;
            }
        return nullptr;
    }

private:
    static LiveLink*& head() noexcept
    {
        static LiveLink* first = nullptr;
        return first;
    }
    static unsigned& round() noexcept
    {
        static unsigned last = 0;
        return last;
    }
    T* owner_;
    LiveLink* prev_ = nullptr;
    LiveLink* next_;
    mutable unsigned marked_ = 0;
};

}  // namespace platform

// A set of pointers, for testing membership in a long list.  Membership
// only: nothing walks the set, so its order never reaches what the host
// writes.
#pragma once

#include <cstddef>
#include <unordered_set>

// A null pointer is never a member.
class pointer_set {
public:
    void insert(const void *p)
    {
        if (p)
            members_.insert(p);
    }
    bool contains(const void *p) const { return p && members_.count(p) != 0; }
    size_t size() const { return members_.size(); }

private:
    std::unordered_set<const void *> members_;
};

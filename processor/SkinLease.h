#pragma once

namespace scorvane
{
class SharedSkin;
class SkinKeeper;

// A plug-in instance's hold on the process's skin (see SkinKeeper): the skin stays while any
// instance holds a lease. Made and ended in microseconds: neither decodes nor waits for anything.
class SkinLease
{
public:
    // A lease on the process's keeper.
    SkinLease();
    explicit SkinLease (SkinKeeper& keeper);
    ~SkinLease();

    SharedSkin* operator->() const noexcept { return skin; }
    SharedSkin& operator*() const noexcept { return *skin; }

private:
    SkinKeeper& keeper;
    SharedSkin* const skin;

    SkinLease (const SkinLease&) = delete;
    SkinLease& operator= (const SkinLease&) = delete;
};
} // namespace scorvane

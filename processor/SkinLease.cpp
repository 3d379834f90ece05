/*
 * Takes a skin from its keeper when built and gives it back when destroyed.
 */
#include "processor/SkinLease.h"

#include "editor/SkinKeeper.h"

namespace scorvane
{
SkinLease::SkinLease() : SkinLease (SkinKeeper::forProcess()) {}

SkinLease::SkinLease (SkinKeeper& keeperToUse) : keeper (keeperToUse), skin (&keeper.take()) {}

SkinLease::~SkinLease()
{
    keeper.giveBack();
}
} // namespace scorvane

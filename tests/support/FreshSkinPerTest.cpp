// Every test starts without a skin that an earlier one's instances left to the process's keeper
// (it keeps one 10 s after the last instance goes), so that each test decodes from the folder it
// points its instances at.
#include "editor/SkinKeeper.h"

#include <gtest/gtest.h>

namespace
{
class FreshSkinPerTest : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override { scorvane::SkinKeeper::forProcess().releaseUnheld(); }
};

[[maybe_unused]] const bool registered = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshSkinPerTest());
    return true;
}();
} // namespace

// The owners of engine/windows/base/handle.h, through the kernel handle: what an owner holds is closed
// once, when the owner ends, is reset or is given another; a moved-from or released owner closes
// nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

#include "engine/windows/base/handle.h"

namespace vorlisk {
namespace {

HANDLE NewEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

// Each check comes before the next handle is made: the system may hand a closed value out again.
TEST(Owners, AHandleIsClosedOnceWhereverItsOwnershipEnds) {
    const HANDLE first = NewEvent();
    const HANDLE second = NewEvent();
    ASSERT_TRUE(first && second);
    HANDLE third = nullptr;
    {
        Handle kept(first);
        Handle other(second);
        kept = std::move(other);  // gives up `first`, takes `second`
        EXPECT_FALSE(IsOpen(first));
        EXPECT_TRUE(IsOpen(second));
        EXPECT_FALSE(other);
        EXPECT_EQ(kept.Get(), second);

        kept.Reset(NewEvent());
        EXPECT_FALSE(IsOpen(second));
        third = kept.Get();
        ASSERT_TRUE(IsOpen(third));

        const Handle moved(std::move(kept));
        EXPECT_FALSE(kept);
        EXPECT_TRUE(IsOpen(third));
    }
    EXPECT_FALSE(IsOpen(third));

    Handle released(NewEvent());
    const HANDLE handedOver = released.Release();
    released.Reset();
    EXPECT_TRUE(IsOpen(handedOver));
    const Handle owner(handedOver);
}

TEST(Owners, NeitherNullNorTheInvalidValueCountsAsAHandle) {
    EXPECT_FALSE(Handle());
    EXPECT_FALSE(Handle(INVALID_HANDLE_VALUE));
    Handle receiving;
    *receiving.Receive() = NewEvent();
    EXPECT_TRUE(receiving);
}

}  // namespace
}  // namespace vorlisk

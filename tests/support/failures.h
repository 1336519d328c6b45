#pragma once
// Failures asserted by their exact numbers.
#include <gtest/gtest.h>

#include "platform/failure.h"

namespace vtest {

// The failure number thrown by `f`, or 0 when nothing is thrown.
template <class F>
int failureOf(F&& f) {
    try {
        f();
    } catch (const platform::Failure& e) {
        return e.number();
    }
    return 0;
}

}  // namespace vtest

// Expects `stmt` to throw platform::Failure with number `num`.
#define EXPECT_FAILURE(num, stmt) EXPECT_EQ(num, ::vtest::failureOf([&] { stmt; })) << #stmt
#define ASSERT_FAILURE(num, stmt) ASSERT_EQ(num, ::vtest::failureOf([&] { stmt; })) << #stmt

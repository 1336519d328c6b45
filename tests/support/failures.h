#pragma once
// Failures asserted by their exact numbers.
#include <gtest/gtest.h>

#include <utility>

#include "platform/failure.h"

namespace vtest {

// The failure thrown by `f`, for a look at its text too; one numbered 0
// when nothing is thrown.
template <class F>
platform::Failure failureFrom(F&& f) {
    try {
        f();
    } catch (const platform::Failure& e) {
        return e;
    }
    return platform::Failure(0, "nothing was thrown");
}

// The failure number thrown by `f`, or 0 when nothing is thrown.
template <class F>
int failureOf(F&& f) {
    return failureFrom(std::forward<F>(f)).number();
}

}  // namespace vtest

// Expects `stmt` to throw platform::Failure with number `num`.
#define EXPECT_FAILURE(num, stmt) EXPECT_EQ(num, ::vtest::failureOf([&] { stmt; })) << #stmt
#define ASSERT_FAILURE(num, stmt) ASSERT_EQ(num, ::vtest::failureOf([&] { stmt; })) << #stmt
// The same, and its description is `text`.
#define EXPECT_FAILURE_TEXT(num, text, stmt)                                       \
    do {                                                                           \
        const ::platform::Failure failure_ = ::vtest::failureFrom([&] { stmt; }); \
        EXPECT_EQ(num, failure_.number()) << #stmt;                                \
        EXPECT_EQ(text, failure_.description()) << #stmt;                          \
    } while (0)

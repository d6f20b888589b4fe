/*
 * Holds either a success value or a Failure in one variant, and ok() reports which by the
 * variant's index. The value and message accessors assert the matching side, so callers check ok()
 * or the bool conversion first. The Result<void> form keeps a flag and an empty Failure instead of
 * a variant.
 */
#pragma once
// A value or one message text: the way every native operation reports failure.
// GCC 12 has no std::expected; this is the small subset the project needs.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace vexamor {

struct Failure {
    std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    // Implicit, so a function returning Result<T> can return a T or fail(...) directly.
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    // Moves T out of the variant, leaving the held value moved-from.
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& message() const { assert(!ok()); return std::get<1>(state_).message; }
    // Returns a copy, without an assert; on a success std::get throws std::bad_variant_access.
    Failure failure() const { return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

struct Unit {};

// Result<void>: success carries nothing.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Unit) {}
    // Only this constructor clears ok_; the default and Unit constructors both mean success.
    Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& message() const { assert(!ok_); return failure_.message; }
    Failure failure() const { return failure_; }

private:
    Failure failure_{};
    bool ok_ = true;
};

}  // namespace vexamor

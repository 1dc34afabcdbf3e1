#pragma once

// The one way a step below the window says that it failed: either its value or the reason, in
// the system's own words where the system gave one ("No space left on device"). The window
// turns a reason into its message; nothing below it shows one.
//
//   Result<int> r = read_counter(path);
//   if (!r) return Failure { r.error() };
//   use(*r);

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why a step did not happen.
struct Failure {
    QString reason;
};

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : state_(std::in_place_index<0>, std::move(value))
    {
    }
    Result(Failure failure)
        : state_(std::in_place_index<1>, std::move(failure))
    {
    }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<0>(state_); }
    const T &value() const & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    // The reason; empty when the step succeeded.
    QString error() const { return ok() ? QString() : std::get<1>(state_).reason; }

    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Failure> state_;
};

// A step that gives nothing back but can fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : failure_(std::move(failure))
    {
    }

    bool ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return ok(); }
    QString error() const { return failure_ ? failure_->reason : QString(); }

private:
    std::optional<Failure> failure_;
};

using Status = Result<void>;

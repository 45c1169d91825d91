#pragma once

// How an error crosses from one folder to another: a [[nodiscard]] Result holds either the value
// or the error's one text, naming where and what went wrong, so that no caller can take a
// failure for success by forgetting to look. `Status` is the Result of an operation with no
// value. Inside a folder a parser may unwind with an exception of its own to its entry point,
// which turns it into a Result; no exception crosses a folder.

#include <optional>
#include <string>
#include <utility>

namespace mb {

// What went wrong, in one text that names where and what.
struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The error's text; "" after a success.
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace mb

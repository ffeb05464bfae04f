#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace skyledger {

// What a failed operation tells the user: a Russian sentence naming the problem, plus technical detail.
// The calculation's errors also carry the run-time error number the user is shown before the
// sentence ("3078: Не найдена таблица или запрос …"); 0 for the others.
struct Error {
    QString message;
    QString detail;
    int number = 0;

    QString text() const {
        return detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QStringLiteral(")");
    }
    // The number and the sentence, as the calculation's error message shows them.
    QString numberedText() const { return QString::number(number) + QStringLiteral(": ") + message; }
};

// A value or the error that prevented it; the one way core functions report failure.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const Error& error() const { return error_; }

private:
    std::optional<T> value_;
    Error error_;
};

// Success or an error, for operations without a value.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), failed_(true) {}
    static Status success() { return {}; }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

} // namespace skyledger

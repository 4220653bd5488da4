#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace kestrano {

// A check that failed: the text the operator is shown and where the focus
// goes, a named field or a grid cell (row and column counted from 1).
struct CheckFailure {
    QString message;
    QString field = {};
    int row = 0;
    int column = 0;
    // The data file no longer holds what the window shows: the window reads
    // the entry again, keeping what the operator typed that still applies.
    bool readAgain = false;
};

// Empty when every check passed.
using CheckResult = std::optional<CheckFailure>;

// How a save or a delete ended. The checks run again under the write lock on
// what the data file holds then: a refusal there means the file changed under
// the window (or another program's save came first), and the window reads the
// entry again before the operator goes on. A failure has been reported.
struct SaveResult {
    enum class Kind { Saved, Refused, Failed };
    Kind kind = Kind::Failed;
    CheckFailure refusal;  // Refused: what the operator is told and where the focus goes

    static SaveResult saved() { return {Kind::Saved, {}}; }
    static SaveResult failed() { return {Kind::Failed, {}}; }
    // A refusal without a message was reported already: it is a failure.
    static SaveResult refused(CheckFailure why) {
        const Kind kind = why.message.isEmpty() ? Kind::Failed : Kind::Refused;
        return {kind, std::move(why)};
    }

    bool isSaved() const { return kind == Kind::Saved; }
    bool isRefused() const { return kind == Kind::Refused; }
    explicit operator bool() const { return isSaved(); }
};

// Thrown inside a write transaction to give it up with a refusal; the
// transaction's guard rolls everything back.
class SaveRefused : public std::exception {
  public:
    explicit SaveRefused(CheckFailure why) : m_why(std::move(why)) {}
    const CheckFailure& why() const { return m_why; }
    const char* what() const noexcept override { return "save refused"; }

  private:
    CheckFailure m_why;
};

}  // namespace kestrano

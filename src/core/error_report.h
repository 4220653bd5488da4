#pragma once

#include <QString>
#include <QStringList>

namespace kestrano {

class DbError;

// The one error text: name + ": Error in " + procedure + "()." + CR LF +
// "Description: " + description + "(" + number + ")", then "Query: " + query
// (directly, no line break) when there is a query.
QString ErrorReportText(const QString& module, const QString& procedure, const QString& description,
                        int number, const QString& query);

// Where error reports go: a critical message box in the program, standard
// error in the command line companion, a list in tests.
class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    virtual void showError(const QString& text) = 0;
};

class RecordingErrorReporter : public ErrorReporter {
  public:
    void showError(const QString& text) override { shown << text; }
    QStringList shown;
};

}  // namespace kestrano

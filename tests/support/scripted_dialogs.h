#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

namespace kestrano::test {

// What a test sees of one dialog the program showed.
struct ShownDialog {
    enum Kind { Critical, Information, Question, OpenFile, SaveFile };
    Kind kind = Critical;
    QString text;  // the message, or the file dialog's title
    QString caption;
    bool noByDefault = false;
    QString folder;
    QString filter;
    QString proposedName;
};

// Dialogs answered from a script, in order: each question takes the next
// queued Yes/No, each file dialog the next queued path (empty: cancelled), each
// message the next queued failure() or information() (with its text checked
// when one is given). A dialog that does not match the next queued entry fails
// the running test, messages included: an error box nobody expected is a fault.
class ScriptedDialogs : public Dialogs {
  public:
    void fail(const QString& text, const QString& caption = kTitle) override;
    void inform(const QString& text, const QString& caption = kTitle) override;
    bool ask(const QString& text, bool noByDefault = false,
             const QString& caption = kTitle) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& proposedName,
                     const QString& filter) override;

    ScriptedDialogs& yes() { return expect({Answer::Question, true, {}}); }
    ScriptedDialogs& no() { return expect({Answer::Question, false, {}}); }
    ScriptedDialogs& file(const QString& path) { return expect({Answer::File, false, path}); }
    ScriptedDialogs& cancelFile() { return file(QString()); }
    // A critical message is expected next; any text when none is given.
    ScriptedDialogs& failure(const QString& text = {}) {
        return expect({Answer::Critical, false, text});
    }
    // An information message is expected next; any text when none is given.
    ScriptedDialogs& information(const QString& text = {}) {
        return expect({Answer::Information, false, text});
    }

    // Texts shown, in order, of every kind.
    QStringList texts() const;
    // Texts of one kind.
    QStringList texts(ShownDialog::Kind kind) const;
    bool allAnswered() const { return m_answers.isEmpty(); }
    void clear() {
        shown.clear();
        m_answers.clear();
    }

    QList<ShownDialog> shown;
    // Called after a dialog is recorded, before it is answered: the moment
    // the program would be waiting on the box.
    std::function<void(const ShownDialog&)> onShow;

  private:
    struct Answer {
        enum Kind { Question, File, Critical, Information };
        Kind kind = Question;
        bool yes = false;
        QString text;  // the file chosen, or the message expected
    };
    ScriptedDialogs& expect(const Answer& answer) {
        m_answers.enqueue(answer);
        return *this;
    }
    Answer next(const ShownDialog& d, Answer::Kind wanted);
    void message(ShownDialog::Kind kind, const QString& text, const QString& caption);
    QQueue<Answer> m_answers;
};

}  // namespace kestrano::test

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

// Dialogs answered from a script: each question takes the next queued Yes/No,
// each file dialog the next queued path (empty: cancelled). A question or file
// dialog without a queued answer fails the running test.
class ScriptedDialogs : public Dialogs {
  public:
    void fail(const QString& text, const QString& caption = kTitle) override;
    void inform(const QString& text, const QString& caption = kTitle) override;
    bool ask(const QString& text, bool noByDefault = false,
             const QString& caption = kTitle) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& proposedName,
                     const QString& filter) override;

    ScriptedDialogs& yes() {
        m_answers.enqueue(Answer{false, true, {}});
        return *this;
    }
    ScriptedDialogs& no() {
        m_answers.enqueue(Answer{false, false, {}});
        return *this;
    }
    ScriptedDialogs& file(const QString& path) {
        m_answers.enqueue(Answer{true, false, path});
        return *this;
    }
    ScriptedDialogs& cancelFile() { return file(QString()); }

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
        bool isFile = false;
        bool yes = false;
        QString file;
    };
    Answer next(const ShownDialog& d);
    QQueue<Answer> m_answers;
};

}  // namespace kestrano::test

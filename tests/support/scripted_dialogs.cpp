/*
 * Answers the Dialogs interface from a queued script. Each call first appends a ShownDialog to
 * shown, then next() calls onShow and takes the head of the queue only when its kind is the one
 * wanted. A wrong kind or an empty queue marks the test failed through QTest::qFail and returns a
 * default answer instead: No for a question, an empty path (a cancel) for a file dialog. The
 * program under test then carries on. Messages also compare their text when the queued entry gives
 * one.
 */
#include "scripted_dialogs.h"

#include <QTest>

namespace kestrano::test {

namespace {
ShownDialog make(ShownDialog::Kind kind, const QString& text, const QString& caption) {
    ShownDialog d;
    d.kind = kind;
    d.text = text;
    d.caption = caption;
    return d;
}
}  // namespace

void ScriptedDialogs::message(ShownDialog::Kind kind, const QString& text, const QString& caption) {
    shown.append(make(kind, text, caption));
    // Critical boxes use up a failure() entry and every other message an information() entry; an
    // empty expected text matches any message.
    const Answer expected =
        next(shown.last(), kind == ShownDialog::Critical ? Answer::Critical : Answer::Information);
    if (!expected.text.isEmpty() && expected.text != text) {
        QTest::qFail(
            qPrintable(QStringLiteral("message \"") + text + QStringLiteral("\" where \"") +
                       expected.text + QStringLiteral("\" was expected")),
            __FILE__, __LINE__);
    }
}

void ScriptedDialogs::fail(const QString& text, const QString& caption) {
    message(ShownDialog::Critical, text, caption);
}

void ScriptedDialogs::inform(const QString& text, const QString& caption) {
    message(ShownDialog::Information, text, caption);
}

ScriptedDialogs::Answer ScriptedDialogs::next(const ShownDialog& d, Answer::Kind wanted) {
    if (onShow) onShow(d);
    // On a mismatch the head stays queued, so one unexpected dialog can make the dialogs after it
    // fail as well.
    if (m_answers.isEmpty() || m_answers.head().kind != wanted) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected dialog: ") + d.text), __FILE__,
                     __LINE__);
        return Answer{wanted, false, {}};
    }
    return m_answers.dequeue();
}

bool ScriptedDialogs::ask(const QString& text, bool noByDefault, const QString& caption) {
    ShownDialog d = make(ShownDialog::Question, text, caption);
    d.noByDefault = noByDefault;
    shown.append(d);
    return next(shown.last(), Answer::Question).yes;
}

QString ScriptedDialogs::openFile(const QString& title, const QString& folder,
                                  const QString& filter) {
    // The title is stored as both text and caption, so texts() lists file dialogs by their titles.
    ShownDialog d = make(ShownDialog::OpenFile, title, title);
    d.folder = folder;
    d.filter = filter;
    shown.append(d);
    return next(shown.last(), Answer::File).text;
}

QString ScriptedDialogs::saveFile(const QString& title, const QString& folder,
                                  const QString& proposedName, const QString& filter) {
    ShownDialog d = make(ShownDialog::SaveFile, title, title);
    d.folder = folder;
    d.filter = filter;
    d.proposedName = proposedName;
    shown.append(d);
    return next(shown.last(), Answer::File).text;
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const ShownDialog& d : shown) out << d.text;
    return out;
}

QStringList ScriptedDialogs::texts(ShownDialog::Kind kind) const {
    QStringList out;
    for (const ShownDialog& d : shown) {
        if (d.kind == kind) out << d.text;
    }
    return out;
}

}  // namespace kestrano::test

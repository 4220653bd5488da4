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

void ScriptedDialogs::fail(const QString& text, const QString& caption) {
    shown.append(make(ShownDialog::Critical, text, caption));
    if (onShow) onShow(shown.last());
}

void ScriptedDialogs::inform(const QString& text, const QString& caption) {
    shown.append(make(ShownDialog::Information, text, caption));
    if (onShow) onShow(shown.last());
}

ScriptedDialogs::Answer ScriptedDialogs::next(const ShownDialog& d) {
    if (onShow) onShow(d);
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected dialog: ") + d.text), __FILE__,
                     __LINE__);
        return Answer{d.kind != ShownDialog::Question, false, {}};
    }
    return m_answers.dequeue();
}

bool ScriptedDialogs::ask(const QString& text, bool noByDefault, const QString& caption) {
    ShownDialog d = make(ShownDialog::Question, text, caption);
    d.noByDefault = noByDefault;
    shown.append(d);
    const Answer answer = next(shown.last());
    if (answer.isFile) {
        QTest::qFail(qPrintable(QStringLiteral("a file was queued for the question: ") + text),
                     __FILE__, __LINE__);
        return false;
    }
    return answer.yes;
}

QString ScriptedDialogs::openFile(const QString& title, const QString& folder,
                                  const QString& filter) {
    ShownDialog d = make(ShownDialog::OpenFile, title, title);
    d.folder = folder;
    d.filter = filter;
    shown.append(d);
    return next(shown.last()).file;
}

QString ScriptedDialogs::saveFile(const QString& title, const QString& folder,
                                  const QString& proposedName, const QString& filter) {
    ShownDialog d = make(ShownDialog::SaveFile, title, title);
    d.folder = folder;
    d.filter = filter;
    d.proposedName = proposedName;
    shown.append(d);
    return next(shown.last()).file;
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

/*
 * Shows the Dialogs interface with Qt's modal message boxes and file dialogs. Each one is parented
 * to the window that is active at the moment of the call, and has no parent when no window is
 * active. Message texts are changed to plain line feeds before they are shown.
 */
#include "shell/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace kestrano {

namespace {

QWidget* parentWindow() {
    return QApplication::activeWindow();
}

// Message texts keep their carriage returns; a box shows them as line breaks.
QString forDisplay(QString text) {
    // This step must come first so that a CR LF pair becomes one line break, not two: "a\r\nb"
    // gives "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

void QtDialogs::fail(const QString& text, const QString& caption) {
    QMessageBox::critical(parentWindow(), caption, forDisplay(text));
}

void QtDialogs::inform(const QString& text, const QString& caption) {
    QMessageBox::information(parentWindow(), caption, forDisplay(text));
}

bool QtDialogs::ask(const QString& text, bool noByDefault, const QString& caption) {
    // Any result other than Yes gives false.
    return QMessageBox::question(
               parentWindow(), caption, forDisplay(text), QMessageBox::Yes | QMessageBox::No,
               noByDefault ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

QString QtDialogs::openFile(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parentWindow(), title, folder, filter);
}

QString QtDialogs::saveFile(const QString& title, const QString& folder,
                            const QString& proposedName, const QString& filter) {
    // Overwrite confirmation is turned off here because askSavePath asks that question itself. The
    // folder and the proposed name are joined into the path the dialog starts with.
    return QFileDialog::getSaveFileName(parentWindow(), title, QDir(folder).filePath(proposedName),
                                        filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

}  // namespace kestrano

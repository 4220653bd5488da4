/*
 * Keeps each window's top-left in the settings under the WinPosition group, keyed by caption and
 * stored as twip strings at 15 twips per pixel, and pulls a window back inside an area.
 */
#include "core/window_positions.h"

#include "core/settings.h"

namespace kestrano {

namespace {
const QString kGroup = QStringLiteral("WinPosition");
// The left key really ends in " strings.left": earlier versions wrote it so.
QString leftKey(const QString& caption) {
    return caption + QStringLiteral(" strings.left");
}
QString topKey(const QString& caption) {
    return caption + QStringLiteral(" Top");
}
}  // namespace

QPoint LoadWindowPosition(const QString& caption) {
    auto settings = appSettings();
    settings->beginGroup(kGroup);
    // A value never saved reads as "200" twips, which the integer division turns into 13 pixels
    // (200 / 15).
    const int left = settings->value(leftKey(caption), QStringLiteral("200")).toString().toInt();
    const int top = settings->value(topKey(caption), QStringLiteral("200")).toString().toInt();
    settings->endGroup();
    return {twipsToPixels(left), twipsToPixels(top)};
}

void SaveWindowPosition(const QString& caption, const QPoint& topLeft) {
    auto settings = appSettings();
    settings->beginGroup(kGroup);
    // Saving multiplies by 15, so a saved pixel value reads back unchanged.
    settings->setValue(leftKey(caption), QString::number(pixelsToTwips(topLeft.x())));
    settings->setValue(topKey(caption), QString::number(pixelsToTwips(topLeft.y())));
    settings->endGroup();
}

QPoint KeepInsideMainWindow(const QRect& window, const QSize& area) {
    int left = qMax(0, window.left());
    int top = qMax(0, window.top());
    // For example, a 300-wide window at left 900 in a 1000-wide area moves to 700, and a 1200-wide
    // one goes to 0.
    if (left + window.width() > area.width()) left = qMax(0, area.width() - window.width());
    if (top + window.height() > area.height()) top = qMax(0, area.height() - window.height());
    return {left, top};
}

}  // namespace kestrano

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace kestrano {

constexpr int kTwipsPerPixel = 15;
inline int twipsToPixels(int twips) {
    return twips / kTwipsPerPixel;
}
inline int pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// A window's remembered top-left, in pixels, under its caption; 200 twips for
// a value never saved.
QPoint LoadWindowPosition(const QString& caption);
void SaveWindowPosition(const QString& caption, const QPoint& topLeft);

// Moves a window of the given geometry back inside an area of the given size;
// a window larger than the area goes to its left or top edge.
QPoint KeepInsideMainWindow(const QRect& window, const QSize& area);

}  // namespace kestrano

#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QQuickView;

namespace halvex::host {

inline constexpr QSize kWindowSize{1280, 720};
inline constexpr QPoint kWindowOrigin{10, 10};
inline constexpr QSize kMinimumWindowSize{400, 600};

// The program's names and its version (the build's), set once at start before anything reads them.
void setApplicationIdentity();

// Prepares the top-level window: title, origin and size in logical pixels (the toolkit scales them for
// the screen), frameless (the application draws its own caption bar), the root view filling the window.
void prepareTopLevelWindow(QQuickView& window, const QString& title);

// Shows the window without an empty flash: when the root object has a `ready` property, only once it
// is true (the first real content), and transparent until its first frame is drawn.
void showAfterFirstFrame(QQuickView& window);

}  // namespace halvex::host

#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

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

// Closes the window at the end of the run, while the toolkit still runs. The item views hand the delegates
// they drop to the application object to be deleted later; the ones dropped in the last turns of the loop
// or by the window's own teardown are deleted here, not by the application's destructor after the
// platform (fonts, screens) is gone.
void closeAtEndOfRun(std::unique_ptr<QQuickView> window);

}  // namespace halvex::host

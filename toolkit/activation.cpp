/*
 * Tracks the program's active window in a list of registered windows ordered most recently active
 * first, and runs a window's handler when it becomes active. Clicks arrive through an
 * application-wide event filter, program calls through show() and activate(), and a hiding active
 * window hands over to the next window in that order. Every activation asked of the window system
 * passes through request(), so each later focus report either confirms a remembered request or, if
 * unasked, activates its window itself. After stop(), no filter, signal or handler acts.
 */
#include "toolkit/activation.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>

namespace toolkit {

namespace {
// Enough to recognise the late reports of a burst of activations.
constexpr std::size_t requestMemory = 8;
}  // namespace

Activation::Activation(QObject* parent) : QObject(parent) {
    // Needs a live QApplication; the filter sees every object's events in the program.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Activation::platformActivated);
}

Activation::~Activation() { stop(); }

void Activation::stop() {
    if (stopped_) return;
    stopped_ = true;
    // qApp is null once the application object is gone, so there is nothing left to remove.
    if (qApp) {
        qApp->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
    }
}

void Activation::addWindow(QWidget* window, std::function<void()> onActivate) {
    // Duplicates are not checked; lookups find the first match.
    windows_.push_back({window, std::move(onActivate)});
}

// The pointer points into windows_ and is invalid after any push_back or rotate.
Activation::Entry* Activation::entryOf(const QObject* window) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [window](const Entry& e) { return e.window && e.window == window; });
    return it == windows_.end() ? nullptr : &*it;
}

void Activation::becomeActive(QWidget* window) {
    if (stopped_) return;
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [window](const Entry& e) { return e.window == window; });
    if (it == windows_.end()) return;
    // Moves the entry to the front and keeps the others in order: [A,B,C] activating C gives
    // [C,A,B].
    std::rotate(windows_.begin(), it, it + 1);
    if (active_ == window) return;
    active_ = window;
    if (windows_.front().onActivate) {
        // A copy, because the handler may add windows or rotate the list and so move the entry it
        // came from.
        const auto handler = windows_.front().onActivate;  // the handler may show windows
        handler();
    }
}

void Activation::request(QWidget* window) {
    requested_.emplace_back(window);
    // Keeps only the last eight requests, dropping the oldest.
    if (requested_.size() > requestMemory) requested_.erase(requested_.begin());
    window->activateWindow();
}

void Activation::show(QWidget* window) {
    // A window coming up comes up in front; one already up is brought there.
    if (window->isVisible()) window->raise();
    window->show();
    request(window);
    becomeActive(window);
}

void Activation::activate(QWidget* window) {
    // Windows never added are ignored.
    if (!entryOf(window)) return;
    request(window);
    becomeActive(window);
}

void Activation::handOver(QWidget* hiding) {
    if (active_ != hiding) return;
    // The list order makes the first suitable window the most recently active one.
    for (const Entry& e : windows_) {
        QWidget* w = e.window;
        if (w && w != hiding && w->isVisible() && w->isEnabled() && !w->isMinimized()) {
            request(w);
            becomeActive(w);
            return;
        }
    }
    // No window is left to hand over to: nothing is active and no handler runs.
    active_ = nullptr;
}

void Activation::platformActivated(QWindow* focus) {
    if (stopped_ || !focus) return;  // nullptr: another application has the focus
    QWidget* window = nullptr;
    for (const Entry& e : windows_)
        if (e.window && e.window->windowHandle() == focus) window = e.window;
    if (!window || !window->isVisible()) return;  // a message box, a popup, or a late report
    auto asked = std::find(requested_.begin(), requested_.end(), window);
    if (asked != requested_.end()) {
        // Our own request arriving: the latest one confirms, an earlier one is stale.
        requested_.erase(requested_.begin(), asked + 1);
        return;
    }
    // An unasked report means the user switched windows through the window system, so every
    // pending request is void.
    requested_.clear();
    becomeActive(window);
}

bool Activation::eventFilter(QObject* watched, QEvent* event) {
    if (stopped_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            // Any widget's window() counts, so a click on a control activates its window; clicks
            // in the active window ask nothing again.
            if (window != active_ && entryOf(window)) activate(window);
        }
        break;
    case QEvent::Hide:
        // Spontaneous hides come from the window system, such as minimising, and hand nothing
        // over.
        if (!event->spontaneous() && entryOf(watched)) handOver(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return false;
}

}  // namespace toolkit

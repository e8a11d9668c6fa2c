#pragma once

// The X11 desktop as the window manager sees it, for the window tests that run on a real X server
// (scripts/window-tests.sh starts Xvfb, with and without openbox). The root window's EWMH properties
// are read with xprop, so that what is checked is what the window manager did, not what Qt believes.

#include "palettes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

// Corners in test failures as "(x, y)".
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace zarn::test {

inline QString Xprop(const QStringList& args) {
    QProcess xprop;
    xprop.start("xprop", QStringList{"-notype"} + args);
    if (!xprop.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

// The window ids of an xprop line ("_NET_ACTIVE_WINDOW: window id # 0x1a00007, ...").
inline std::vector<WId> WindowIds(const QString& line) {
    std::vector<WId> ids;
    static const QRegularExpression hex("0x[0-9a-fA-F]+");
    for (auto it = hex.globalMatch(line); it.hasNext();)
        ids.push_back(static_cast<WId>(it.next().captured().toULongLong(nullptr, 16)));
    return ids;
}

inline bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A window manager runs on this X server (it names its check window on the root window).
inline bool WindowManagerRuns() {
    return OnX11() && !WindowIds(Xprop({"-root", "_NET_SUPPORTING_WM_CHECK"})).empty();
}

// The managed windows from the bottom of the stack to its top.
inline std::vector<WId> StackingOrder() {
    return WindowIds(Xprop({"-root", "_NET_CLIENT_LIST_STACKING"}));
}

inline WId ActiveWindow() {
    const std::vector<WId> ids = WindowIds(Xprop({"-root", "_NET_ACTIVE_WINDOW"}));
    return ids.empty() ? 0 : ids.front();
}

// True when `upper` lies above `lower` in the window manager's stacking order.
inline bool StackedAbove(const QWidget* upper, const QWidget* lower) {
    const std::vector<WId> order = StackingOrder();
    std::optional<std::size_t> up, low;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == upper->winId())
            up = i;
        if (order[i] == lower->winId())
            low = i;
    }
    return up && low && *up > *low;
}

// The frame's outer corner of a top-level window as the X server has it: the client's absolute
// corner less the frame extents that the window manager set (none without a window manager).
inline std::optional<QPoint> XFrameCorner(const QWidget* window) {
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(window->winId())});
    if (!info.waitForFinished(5000))
        return std::nullopt;
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(text);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(text);
    if (!x.hasMatch() || !y.hasMatch())
        return std::nullopt;
    QPoint corner(x.captured(1).toInt(), y.captured(1).toInt());
    const QString extents = Xprop({"-id", QString::number(window->winId()), "_NET_FRAME_EXTENTS"});
    const auto e = QRegularExpression("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)").match(extents);
    if (e.hasMatch())
        corner -= QPoint(e.captured(1).toInt(), e.captured(3).toInt());
    return corner;
}

// Waits until a shown window stands still on the screen: exposed, framed by the window manager if
// one runs, and at the same corner for a few rounds of the event loop.
inline bool WaitUntilSettled(QWidget* window) {
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    const bool framed = WindowManagerRuns();
    std::optional<QPoint> last;
    int still = 0;
    return QTest::qWaitFor(
        [&] {
            if (framed && window->frameGeometry().size() == window->size())
                return false;
            const std::optional<QPoint> now = XFrameCorner(window);
            // The X server counts device pixels, Qt counts them divided by its scale.
            const QPoint pos = (QPointF(window->pos()) * window->devicePixelRatioF()).toPoint();
            still = now && now == last && (*now - pos).manhattanLength() <= 2 ? still + 1 : 0;
            last = now;
            return still >= 3;
        },
        5000);
}

// A click of the user's on the middle of a control: real input through the X server (xdotool), which
// the window manager sees and which carries the time that it weighs requests for the focus by.
inline bool UserClick(QWidget* control) {
    const QPoint centre = control->mapToGlobal(control->rect().center());
    const QPoint device = (QPointF(centre) * control->devicePixelRatioF()).toPoint();
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", "--sync", QString::number(device.x()), QString::number(device.y()),
                              "click", "1"});
    return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
}

// Waits until the window manager has made `window` the active window and Qt knows it.
inline bool WaitUntilActive(QWidget* window) {
    return QTest::qWaitFor([&] { return ActiveWindow() == window->winId() && window->isActiveWindow(); },
                           5000);
}

// The screenshots of scripts/window-tests.sh --screenshots: the folder they go to (ZARN_SCREENSHOTS),
// empty when none are asked for.
inline QString ScreenshotDir() {
    return qEnvironmentVariable("ZARN_SCREENSHOTS");
}

// "light" or "dark" (ZARN_SCREENSHOT_PALETTE), set as the application's palette, as a desktop
// theme would.
inline QString UseScreenshotPalette() {
    const QString name = qEnvironmentVariable("ZARN_SCREENSHOT_PALETTE", "light");
    QApplication::setPalette(name == "dark" ? DarkPalette() : LightPalette());
    return name;
}

// Saves what the screen shows of the windows, frames included, as
// <dir>/<name>-<palette>-<scale in percent>.png.
inline bool SaveScreenshot(const QString& name, const QString& palette,
                           std::initializer_list<QWidget*> windows) {
    QRect area;
    for (QWidget* window : windows) {
        if (!WaitUntilSettled(window))
            return false;
        area = area.united(window->frameGeometry());
    }
    QTest::qWait(300); // painted
    area.adjust(-6, -6, 6, 6);
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    const QString file =
        QString("%1/%2-%3-%4.png").arg(ScreenshotDir(), name, palette).arg(qRound(scale * 100));
    // The whole screen in device pixels, then the part the windows cover.
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const qreal ratio = screen.devicePixelRatio();
    const QRect device((QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
    return screen.copy(device).save(file);
}

} // namespace zarn::test

#!/usr/bin/env python3
"""Where the program's windows land under a real window manager.

Starts the program STARTS times on the X display in DISPLAY and drives it with
real input (xdotool): clicks ring 1 and ring 5, has the window manager move
the main window and clicks ring 1 again, opens the About box, then has a
wrong entry refused. Reads every window's client corner with xwininfo and the
frames with _NET_FRAME_EXTENTS. The dialogs' frames belong 17,30 and 136,30
from the main window's frame; the main window and the About box are centred
by their frames at first show. The refusal's box is transient for the main
window; with --minimise, minimising the box minimises the main window too,
and restoring the main window brings the box back.
Prints one line per start and exits 1 when any start misses.
"""
import argparse, os, re, subprocess, sys, time

COLOUR_OFFSET = (17, 30)
TOLERANCE_OFFSET = (136, 30)
# Ring centres from the client's left and bottom edges: the menu bar's height
# belongs to the style, the layout below it does not.
RING1 = (5 + 136 + 4, 245 - 4 - 32 - 12)
RING5 = (5 + 208 + 4, 245 - 4 - 32 - 12)
# A panel to pick from: brown in the colour dialog (black is not offered for
# ring 1), green in the tolerance dialog.
COLOUR_PANEL = (120, 20)
TOLERANCE_PANEL = (45, 20)
# The entry field and Калькуляция, from the client's left and bottom edges.
ENTRY = (57, 59)
CALCULATE = (221, 33)
REFUSAL = "^Ошибка конвертации компонента$"


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def windows(pid, name):
    out = run("xdotool", "search", "--all", "--pid", str(pid), "--onlyvisible", "--name", name)
    return [int(w) for w in out.split()]


def client(window):
    info = run("xwininfo", "-id", str(window))
    values = {}
    for key, field in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                       ("w", "Width"), ("h", "Height")):
        m = re.search(field + r":\s+(-?\d+)", info)
        if not m:
            return None
        values[key] = int(m.group(1))
    if "IsViewable" not in info:
        return None
    return values["x"], values["y"], values["w"], values["h"]


def extents(window):
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS"))
    return tuple(int(v) for v in m.groups()) if m else (0, 0, 0, 0)  # left, right, top, bottom


def settled(pid, name, timeout):
    """The window's client rectangle once the window manager has stopped moving it."""
    deadline = time.monotonic() + timeout
    last, same = None, 0
    while time.monotonic() < deadline:
        found = windows(pid, name)
        rect = client(found[0]) if len(found) == 1 else None
        if rect is not None and rect == last:
            same += 1
            if same >= 4:
                return found[0], rect
        else:
            same = 0
        last = rect
        time.sleep(0.05)
    raise TimeoutError(f"no settled window named {name!r}")


def gone(pid, name, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not windows(pid, name):
            return
        time.sleep(0.1)
    raise TimeoutError(f"window {name!r} stays")


def click(x, y):
    run("xdotool", "mousemove", str(x), str(y), "click", "1")


def ring(main, spot):
    x, y, _, h = main
    click(x + spot[0], y + h - spot[1])


def centred(screen, window, rect):
    left, right, top, bottom = extents(window)
    fw, fh = rect[2] + left + right, rect[3] + top + bottom
    want = (max(0, (screen[0] - fw) // 2), max(0, (screen[1] - fh) // 2))
    return (rect[0] - left - want[0], rect[1] - top - want[1])


def transient_for(window):
    m = re.search(r"window id # (0x[0-9a-f]+)", run("xprop", "-id", str(window), "WM_TRANSIENT_FOR"))
    return int(m.group(1), 16) if m else None


def until(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def start(program, env, timeout, result, minimise=False):
    screen = tuple(int(v) for v in re.search(r"Width:\s+(\d+).*?Height:\s+(\d+)",
                                             run("xwininfo", "-root"), re.S).groups())
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        pid = process.pid
        main_window, main = settled(pid, "^Velbrin$", timeout)
        result["main centred"] = centred(screen, main_window, main)

        def dialog(spot, name, key, panel):
            ring(main, spot)
            window, rect = settled(pid, name, timeout)
            result[key] = (rect[0] - main[0], rect[1] - main[1])
            click(rect[0] + panel[0], rect[1] + panel[1])
            gone(pid, name, timeout)

        dialog(RING1, "^Кольцо1$", "colour", COLOUR_PANEL)
        dialog(RING5, "^Погрешность %$", "tolerance", TOLERANCE_PANEL)

        # The window manager moves the main window, as a drag of its title
        # bar would.
        run("wmctrl", "-i", "-r", str(main_window), "-e", "0,200,150,-1,-1")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            _, moved = settled(pid, "^Velbrin$", timeout)
            if moved != main:
                break
            time.sleep(0.2)
        else:
            raise TimeoutError("the main window did not move")
        main = moved
        dialog(RING1, "^Кольцо1$", "colour moved", COLOUR_PANEL)

        # "&Помощь" is the last menu; its last item is the About box.
        x, y, w, h = main
        click(x + 122, y + (h - 245) // 2)
        time.sleep(0.5)
        run("xdotool", "key", "Up", "Return")
        window, rect = settled(pid, "^О программе$", timeout)
        result["about centred"] = centred(screen, window, rect)
        run("wmctrl", "-i", "-c", str(window))
        gone(pid, "^О программе$", timeout)

        # A box minimised alone would leave the main window taking no input,
        # with nothing on a bare desktop to bring the box back.
        ring(main, ENTRY)
        run("xdotool", "type", "abc")
        ring(main, CALCULATE)
        box, _ = settled(pid, REFUSAL, timeout)
        result["box transient for the main window"] = transient_for(box) == main_window
        if minimise:
            run("xdotool", "windowminimize", str(box))
            result["main window minimised with the box"] = until(lambda: client(main_window) is None, 5)
            run("wmctrl", "-i", "-a", str(main_window))
            result["box back with the main window"] = until(lambda: client(box) is not None, 5)
        run("xdotool", "key", "Return")
        gone(pid, REFUSAL, timeout)
    finally:
        process.kill()
        process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("starts", type=int)
    parser.add_argument("--label", default=os.environ.get("DISPLAY", ""))
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--minimise", action="store_true",
                        help="also minimise the refusal's box and restore the main window")
    args = parser.parse_args()
    want = {"main centred": (0, 0), "colour": COLOUR_OFFSET, "tolerance": TOLERANCE_OFFSET,
            "colour moved": COLOUR_OFFSET, "about centred": (0, 0), "box transient for the main window": True}
    if args.minimise:
        want.update({"main window minimised with the box": True, "box back with the main window": True})
    misses = 0
    for n in range(1, args.starts + 1):
        got = {}
        try:
            start(args.program, dict(os.environ), args.timeout, got, args.minimise)
        except TimeoutError as error:
            got["error"] = str(error)
        bad = [k for k in want if got.get(k) != want[k]]
        misses += bool(bad)
        text = "  ".join(f"{k} {v[0]:+d},{v[1]:+d}" if isinstance(v, tuple) else f"{k}: {v}"
                         for k, v in got.items())
        print(f"{args.label} start {n}: {text}{'  MISS' if bad else ''}", flush=True)
    print(f"{args.label}: {args.starts - misses} of {args.starts} starts right")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())

"""Asks an X window to close as a window manager's close box does (a WM_DELETE_WINDOW
client message), optionally right behind an Alt+Enter typed through the XTEST
extension. Keys and message go out under a server grab: the server serves no other
client until both are handed over, so the program cannot replace the window the
message is for before it is sent. A window that is gone all the same (the program
made a new one after it was looked up) exits 3, so that the caller can look again.

Usage: x11_close.py <window id> [after-alt-enter]"""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XGrabServer.argtypes = [ctypes.c_void_p]
x11.XUngrabServer.argtypes = [ctypes.c_void_p]

BAD_WINDOW = 3
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
errors = []


class ErrorEvent(ctypes.Structure):
    # XErrorEvent up to its error code.
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte)]


@ERROR_HANDLER
def on_error(_display, event):
    errors.append(ctypes.cast(event, ctypes.POINTER(ErrorEvent)).contents.error_code)
    return 0


x11.XSetErrorHandler.restype = ctypes.c_void_p
x11.XSetErrorHandler.argtypes = [ERROR_HANDLER]

CLIENT_MESSAGE = 33


class ClientMessage(ctypes.Structure):
    # XClientMessageEvent, padded to the size of an XEvent (24 longs).
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("x11_close.py: no X display")
    x11.XSetErrorHandler(on_error)
    x11.XGrabServer(display)
    if len(sys.argv) > 2 and sys.argv[2] == "after-alt-enter":
        xtst = ctypes.CDLL("libXtst.so.6")
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                           ctypes.c_ulong]
        alt = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Alt_L"))
        enter = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Return"))
        for code, down in ((alt, 1), (enter, 1), (enter, 0), (alt, 0)):
            xtst.XTestFakeKeyEvent(display, code, down, 0)
    event = ClientMessage()
    event.type = CLIENT_MESSAGE
    event.window = int(sys.argv[1], 0)
    event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.l[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
    x11.XUngrabServer(display)
    x11.XSync(display, 0)
    if BAD_WINDOW in errors:
        print("x11_close.py: window %s is gone" % sys.argv[1], file=sys.stderr)
        sys.exit(3)
    if errors:
        sys.exit("x11_close.py: X errors %s" % errors)


main()

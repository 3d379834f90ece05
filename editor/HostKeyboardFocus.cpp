#include "editor/HostKeyboardFocus.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

namespace scorvane::ui::hostfocus
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    // A connection of its own for the few requests below (the framework's is not reachable),
    // opened once on the message thread when first needed and kept for the process.
    struct Connection
    {
        Connection() : display (XOpenDisplay (nullptr)) {}
        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }
        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        ::Display* display;
    };

    ::Display* sharedDisplay()
    {
        static Connection connection;
        return connection.display;
    }

    // Requests about windows another client may destroy at any time are made with X errors
    // ignored, so that a vanished window costs nothing but the request.
    struct IgnoredErrors
    {
        explicit IgnoredErrors (::Display* d) : display (d), previous (XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; })) {}
        ~IgnoredErrors()
        {
            XSync (display, False);
            XSetErrorHandler (previous);
        }
        IgnoredErrors (const IgnoredErrors&) = delete;
        IgnoredErrors& operator= (const IgnoredErrors&) = delete;

        ::Display* display;
        XErrorHandler previous;
    };

    ::Window parentOf (::Display* display, ::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        return parent == root ? 0 : parent;
    }

    bool isManagedClient (::Display* display, ::Window window)
    {
        const auto wmState = XInternAtom (display, "WM_STATE", True);
        if (wmState == 0)
            return false;

        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        const auto found = XGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                               &items, &remaining, &data) == 0 // Success
                           && type != 0;
        if (data != nullptr)
            XFree (data);
        return found;
    }

    // The top-level window holding `window`: the first ancestor a window manager manages, or the
    // last one below the root where none does.
    ::Window topLevelOf (::Display* display, ::Window window)
    {
        auto top = window;
        for (auto w = window; w != 0; w = parentOf (display, w))
        {
            top = w;
            if (isManagedClient (display, w))
                break;
        }
        return top;
    }

    bool isSameOrInside (::Display* display, ::Window window, ::Window ancestor)
    {
        for (auto w = window; w != 0; w = parentOf (display, w))
            if (w == ancestor)
                return true;
        return false;
    }

    ::Window editorWindowOf (juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    ::Window inputFocus (::Display* display)
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        return focus == PointerRoot ? 0 : focus;
    }

    bool exists (::Display* display, ::Window window)
    {
        XWindowAttributes attributes;
        return window != 0 && XGetWindowAttributes (display, window, &attributes) != 0
               && attributes.map_state == IsViewable;
    }
} // namespace

unsigned long focusOutsideEditor (juce::Component& component)
{
    const auto editorWindow = editorWindowOf (component);
    if (editorWindow == 0)
        return 0;

    auto* display = sharedDisplay();
    if (display == nullptr)
        return 0;

    const IgnoredErrors quietly (display);
    const auto focus = inputFocus (display);
    return focus != 0 && ! isSameOrInside (display, focus, editorWindow) ? focus : 0;
}

void giveBackToHost (juce::Component& component, unsigned long hostFocus)
{
    const auto editorWindow = editorWindowOf (component);
    if (editorWindow == 0)
        return;

    auto* display = sharedDisplay();
    if (display == nullptr)
        return;

    const IgnoredErrors quietly (display);
    const auto host = topLevelOf (display, editorWindow);
    if (host == editorWindow)
        return; // the editor is a window of its own

    const auto focus = inputFocus (display);
    if (focus == 0 || ! isSameOrInside (display, focus, editorWindow))
        return; // the user has moved on; the focus is not the editor's to give

    const auto target = exists (display, (::Window) hostFocus) ? (::Window) hostFocus : host;
    XSetInputFocus (display, target, RevertToParent, CurrentTime);
}
#else
unsigned long focusOutsideEditor (juce::Component&)
{
    return 0;
}

void giveBackToHost (juce::Component&, unsigned long) {}
#endif
} // namespace scorvane::ui::hostfocus

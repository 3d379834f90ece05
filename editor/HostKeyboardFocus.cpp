#include "editor/HostKeyboardFocus.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <algorithm>
 #include <dlfcn.h>
#endif

namespace scorvane::ui
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    // The Xlib calls used here, from the library the framework itself loads at run time: a
    // plug-in that linked it would not load on a machine without it.
    struct Xlib
    {
        decltype (&::XOpenDisplay) openDisplay = nullptr;
        decltype (&::XSetErrorHandler) setErrorHandler = nullptr;
        decltype (&::XSync) sync = nullptr;
        decltype (&::XQueryTree) queryTree = nullptr;
        decltype (&::XFree) free = nullptr;
        decltype (&::XInternAtom) internAtom = nullptr;
        decltype (&::XGetWindowProperty) getWindowProperty = nullptr;
        decltype (&::XGetInputFocus) getInputFocus = nullptr;
        decltype (&::XGetWindowAttributes) getWindowAttributes = nullptr;
        decltype (&::XSetInputFocus) setInputFocus = nullptr;
        decltype (&::XGetWMProtocols) getWMProtocols = nullptr;
        decltype (&::XSendEvent) sendEvent = nullptr;

        // A connection of its own for the few requests below (the framework's is not reachable),
        // opened once on the message thread when first needed and kept for the process.
        ::Display* display = nullptr;

        Xlib()
        {
            void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                library = dlopen ("libX11.so", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return;

            const auto load = [library] (auto& function, const char* name)
            {
                function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (library, name));
                return function != nullptr;
            };

            const auto complete = load (openDisplay, "XOpenDisplay") && load (setErrorHandler, "XSetErrorHandler")
                                  && load (sync, "XSync") && load (queryTree, "XQueryTree") && load (free, "XFree")
                                  && load (internAtom, "XInternAtom") && load (getWindowProperty, "XGetWindowProperty")
                                  && load (getInputFocus, "XGetInputFocus")
                                  && load (getWindowAttributes, "XGetWindowAttributes")
                                  && load (setInputFocus, "XSetInputFocus")
                                  && load (getWMProtocols, "XGetWMProtocols") && load (sendEvent, "XSendEvent");

            // The library stays loaded for the process, as the connection does.
            if (complete)
                display = openDisplay (nullptr);
        }
    };

    // The loaded library with an open connection, or nothing (no library, no display).
    const Xlib* xlib()
    {
        static const Xlib loaded;
        return loaded.display != nullptr ? &loaded : nullptr;
    }

    // Requests about windows another client may destroy at any time are made with X errors
    // ignored, so that a vanished window costs nothing but the request.
    struct IgnoredErrors
    {
        explicit IgnoredErrors (const Xlib& x) : x11 (x), previous (x.setErrorHandler ([] (::Display*, XErrorEvent*) { return 0; })) {}
        ~IgnoredErrors()
        {
            x11.sync (x11.display, False);
            x11.setErrorHandler (previous);
        }
        IgnoredErrors (const IgnoredErrors&) = delete;
        IgnoredErrors& operator= (const IgnoredErrors&) = delete;

        const Xlib& x11;
        XErrorHandler previous;
    };

    ::Window parentOf (const Xlib& x, ::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x.queryTree (x.display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            x.free (children);
        return parent == root ? 0 : parent;
    }

    bool isManagedClient (const Xlib& x, ::Window window)
    {
        const auto wmState = x.internAtom (x.display, "WM_STATE", True);
        if (wmState == 0)
            return false;

        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        const auto found = x.getWindowProperty (x.display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                                &items, &remaining, &data) == 0 // Success
                           && type != 0;
        if (data != nullptr)
            x.free (data);
        return found;
    }

    // The top-level window holding `window`: the first ancestor a window manager manages, or the
    // last one below the root where none does.
    ::Window topLevelOf (const Xlib& x, ::Window window)
    {
        auto top = window;
        for (auto w = window; w != 0; w = parentOf (x, w))
        {
            top = w;
            if (isManagedClient (x, w))
                break;
        }
        return top;
    }

    bool isSameOrInside (const Xlib& x, ::Window window, ::Window ancestor)
    {
        for (auto w = window; w != 0; w = parentOf (x, w))
            if (w == ancestor)
                return true;
        return false;
    }

    ::Window editorWindowOf (juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    ::Window inputFocus (const Xlib& x)
    {
        ::Window focus = 0;
        int revert = 0;
        x.getInputFocus (x.display, &focus, &revert);
        return focus == PointerRoot ? 0 : focus;
    }

    bool isViewable (const Xlib& x, ::Window window)
    {
        XWindowAttributes attributes;
        return window != 0 && x.getWindowAttributes (x.display, window, &attributes) != 0
               && attributes.map_state == IsViewable;
    }

    ::Window rootOf (const Xlib& x, ::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x.queryTree (x.display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
            x.free (children);
        return root;
    }

    // Who holds the input focus, seen from the editor holding `component`.
    struct FocusHolder
    {
        enum class Kind
        {
            unknown, // no display, or the editor has no window
            editor,  // the editor's window or one inside it
            around,  // a window holding the editor's (the host's top-level): keys typed with the
                     // pointer over the editor still go to the editor
            other,   // a window outside the editor, the host's mostly
            nobody   // none, the pointer's, or the root window (after a menu of the editor closed)
        };
        Kind kind = Kind::unknown;
        ::Window window = 0;
    };

    FocusHolder focusHolder (const Xlib& x, ::Window editorWindow)
    {
        const auto focus = inputFocus (x);
        if (focus == 0 || focus == rootOf (x, editorWindow))
            return { FocusHolder::Kind::nobody, 0 };
        if (isSameOrInside (x, focus, editorWindow))
            return { FocusHolder::Kind::editor, focus };
        return { isSameOrInside (x, editorWindow, focus) ? FocusHolder::Kind::around : FocusHolder::Kind::other, focus };
    }

    FocusHolder focusHolder (juce::Component& component)
    {
        const auto editorWindow = editorWindowOf (component);
        const auto* x = editorWindow != 0 ? xlib() : nullptr;
        if (x == nullptr)
            return {};

        const IgnoredErrors quietly (*x);
        return focusHolder (*x, editorWindow);
    }

    // Whether a top-level window takes the focus itself when asked with WM_TAKE_FOCUS: GTK then
    // gives it to the window it keeps for keys, beside the editor's, not above it.
    bool takesFocusItself (const Xlib& x, ::Window topLevel, Atom takeFocus)
    {
        Atom* protocols = nullptr;
        int count = 0;
        if (takeFocus == 0 || x.getWMProtocols (x.display, topLevel, &protocols, &count) == 0)
            return false;

        const auto found = std::find (protocols, protocols + count, takeFocus) != protocols + count;
        x.free (protocols);
        return found;
    }

    void askToTakeFocus (const Xlib& x, ::Window topLevel, Atom takeFocus)
    {
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = topLevel;
        message.xclient.message_type = x.internAtom (x.display, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = (long) takeFocus;
        message.xclient.data.l[1] = CurrentTime;
        x.sendEvent (x.display, topLevel, False, NoEventMask, &message);
    }

    // Gives the input focus to the host if the editor holding `component` has it, a window holding
    // the editor's has it, or nobody has it: to `hostFocus` when that window is still there, else
    // to the host's top-level window, by asking it to take the focus where it can. The focus on a
    // window holding the editor's is no hand-back: while the pointer is over the editor, the X
    // server gives the keys typed to the editor's window, and the host's shortcuts die.
    void giveBackToHost (juce::Component& component, unsigned long hostFocus)
    {
        const auto editorWindow = editorWindowOf (component);
        const auto* x = editorWindow != 0 ? xlib() : nullptr;
        if (x == nullptr)
            return;

        const IgnoredErrors quietly (*x);
        if (focusHolder (*x, editorWindow).kind == FocusHolder::Kind::other)
            return; // the host has it, or the user has moved on: the focus is not the editor's to give

        const auto host = topLevelOf (*x, editorWindow);
        if (host == editorWindow)
            return; // the editor is a window of its own

        if (isViewable (*x, (::Window) hostFocus))
        {
            x->setInputFocus (x->display, (::Window) hostFocus, RevertToParent, CurrentTime);
            return;
        }

        const auto takeFocus = x->internAtom (x->display, "WM_TAKE_FOCUS", True);
        if (takesFocusItself (*x, host, takeFocus))
            askToTakeFocus (*x, host, takeFocus);
        else
            x->setInputFocus (x->display, host, RevertToParent, CurrentTime);
    }
} // namespace
#else
namespace
{
    struct FocusHolder
    {
        enum class Kind { unknown, editor, around, other, nobody };
        Kind kind = Kind::unknown;
        unsigned long window = 0;
    };
    FocusHolder focusHolder (juce::Component&) { return {}; }
    void giveBackToHost (juce::Component&, unsigned long) {}
} // namespace
#endif

HostKeyboardFocus::HostKeyboardFocus (juce::Component& editorToWatch, std::function<bool()> needsKeysNow)
    : editor (editorToWatch), needsKeys (std::move (needsKeysNow))
{
    editor.addMouseListener (this, true);
}

HostKeyboardFocus::~HostKeyboardFocus()
{
    editor.removeMouseListener (this);
    masterReference.clear();
}

void HostKeyboardFocus::noteHostFocus()
{
    const auto holder = focusHolder (editor);
    if (holder.kind == FocusHolder::Kind::other)
        hostFocus = holder.window;
    else if (holder.kind == FocusHolder::Kind::nobody)
        handBackUnlessNeeded(); // a menu of the editor took it and, closing, left it to nobody
}

void HostKeyboardFocus::handBackUnlessNeeded()
{
    if (handBackPending)
        return;

    handBackPending = true;
    juce::MessageManager::callAsync ([weak = juce::WeakReference<HostKeyboardFocus> (this)]
                                     {
                                         if (auto* self = weak.get())
                                             self->handBackNow();
                                     });
}

void HostKeyboardFocus::handBackNow()
{
    handBackPending = false;
    if (! (needsKeys && needsKeys()))
        giveBackToHost (editor, hostFocus);
}

void HostKeyboardFocus::mouseEnter (const juce::MouseEvent&)
{
    // The pointer reaches a control before it can click it: where the host keeps the keyboard
    // focus is noted while it is still there. The pointer also comes back over the editor when a
    // menu of the editor closes.
    noteHostFocus();
}

void HostKeyboardFocus::mouseUp (const juce::MouseEvent&)
{
    // The press took the focus; a click or drag that opened nothing needing keys gives it back.
    handBackUnlessNeeded();
}
} // namespace scorvane::ui

#include "editor/StandaloneScreenFit.h"


namespace scorvane::ui
{
StandaloneScreenFit::StandaloneScreenFit (juce::AudioProcessorEditor& editorToFit, juce::Point<int> smallestSize,
                                          juce::Point<int> largestSize)
    : editor (editorToFit), smallest (smallestSize), largest (largestSize), currentLargest (largestSize)
{
    editor.addComponentListener (this);
    watchWindow();
}

StandaloneScreenFit::~StandaloneScreenFit()
{
    if (window != nullptr)
        window->removeComponentListener (this);
    editor.removeComponentListener (this);
}

juce::Point<int> StandaloneScreenFit::largestFittingSize (juce::Rectangle<int> screenArea, juce::BorderSize<int> aroundEditor,
                                                         juce::Point<int> smallestSize, juce::Point<int> largestSize)
{
    const auto room = aroundEditor.subtractedFrom (screenArea);
    const auto ratio = (double) largestSize.x / (double) largestSize.y;

    // Whole pixels in the ratio, rounded down so that neither side outgrows the room.
    auto width = juce::jmin (largestSize.x, room.getWidth(), (int) std::floor ((double) room.getHeight() * ratio));
    width = juce::jmax (width, smallestSize.x);
    return { width, juce::jmax ((int) std::floor ((double) width / ratio), smallestSize.y) };
}

void StandaloneScreenFit::componentParentHierarchyChanged (juce::Component&)
{
    watchWindow();
}

void StandaloneScreenFit::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // The window moving (perhaps onto another screen) or its frame arriving from the window
    // manager; the editor's own size changes are the window's too.
    if (&component == window.getComponent())
        fitToScreen();
}

void StandaloneScreenFit::watchWindow()
{
    auto* top = editor.getTopLevelComponent();
    if (top == &editor)
        top = nullptr;

    if (top == window.getComponent())
        return;

    if (window != nullptr)
        window->removeComponentListener (this);

    window = top;

    if (window != nullptr)
    {
        window->addComponentListener (this);
        fitToScreen();
    }
}

void StandaloneScreenFit::fitToScreen()
{
    if (window == nullptr || ! window->isOnDesktop())
        return;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    if (display == nullptr)
        return;

    // Everything between the screen and the editor: the window manager's frame, the window's own
    // title bar and border, and the banner for a muted input, for which room is kept while it is
    // hidden. These are read from what the window is made of, not from where the editor sits in
    // it at this moment: while a resize is under way the window can already have its new size and
    // the editor not yet, and that difference is no border.
    juce::BorderSize<int> around;
    if (auto* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            around = *frame;

    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window.getComponent()))
        around = around.addedTo (resizable->getContentComponentBorder());

    around.setTop (around.getTop() + mutedInputBannerHeight);

    const auto fitting = largestFittingSize (display->userArea, around, smallest, largest);
    if (fitting == currentLargest)
        return;

    currentLargest = fitting;
    editor.setResizeLimits (smallest.x, smallest.y, fitting.x, fitting.y);
}
} // namespace scorvane::ui

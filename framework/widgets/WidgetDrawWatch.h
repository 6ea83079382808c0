// Who draws: the widget tree tells a watch, when one is set, whose drawing
// begins and ends (a widget with its children, or a widget's deferred
// overlay), so that a test auditing the frames can say which widget a text
// or a picture belongs to. The game never sets one; every widget drawn then
// costs one test of a pointer.
#pragma once

namespace Korvo {

class Widget;

class WidgetDrawWatch {
public:
    virtual ~WidgetDrawWatch() = default;
    virtual void WidgetBegins(Widget& widget) = 0;
    virtual void WidgetEnds(Widget& widget) = 0;
};

// The watch set, null when none (the game's case).
WidgetDrawWatch* GetWidgetDrawWatch();
// Sets or (null) removes the watch; the caller keeps it alive meanwhile.
void SetWidgetDrawWatch(WidgetDrawWatch* watch);

// Tells the watch, if any, of one widget's drawing for as long as it lives.
class WatchedWidget {
public:
    explicit WatchedWidget(Widget* widget);
    ~WatchedWidget();
    WatchedWidget(const WatchedWidget&) = delete;
    WatchedWidget& operator=(const WatchedWidget&) = delete;

private:
    Widget* mWidget;
    WidgetDrawWatch* mWatch;
};

} // namespace Korvo

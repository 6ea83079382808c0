/*
 * Holds the one watch pointer of the process and reports drawing to it; the scope object copies
 * the pointer once, so begin and end reach the same watch.
 */
#include "framework/widgets/WidgetDrawWatch.h"

namespace Korvo {

namespace {
WidgetDrawWatch* gWatch = nullptr;
} // namespace

WidgetDrawWatch* GetWidgetDrawWatch()
{
    return gWatch;
}

void SetWidgetDrawWatch(WidgetDrawWatch* watch)
{
    gWatch = watch;
}

WatchedWidget::WatchedWidget(Widget* widget) : mWidget(widget), mWatch(widget != nullptr ? gWatch : nullptr)
{
    if (mWatch != nullptr)
        mWatch->WidgetBegins(*mWidget);
}

WatchedWidget::~WatchedWidget()
{
    if (mWatch != nullptr)
        mWatch->WidgetEnds(*mWidget);
}

} // namespace Korvo

// The game's message box: a flying pop-up with a caption, a message written
// word-wrapped where its "Message" label lies, and the "Ok" and "Cancel"
// buttons its UI file has. ShowMessageBox asks the player one of the game's
// fixed questions and waits for the answer.
#pragma once

#include "game/ui/FlyWidget.h"

#include <memory>
#include <string>

namespace Korvo {
class HyperlinkWidget;
}

class MessageDialog : public FlyWidget_t {
public:
    // The button ids the box closes with.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    // The caption goes into "Caption"; "Message" keeps the message but stays
    // hidden, the box writes it itself so that long texts wrap.
    MessageDialog(const std::string& uiFileName, const std::u16string& caption, const std::u16string& message);

    void Draw(Korvo::Graphics* g) override;
    // Enter answers OK, Escape cancels, each only where the file has that
    // button, so a box without Cancel cannot be dismissed by Escape.
    void KeyUp(int key) override;

    std::u16string mMessage;

private:
    void CloseAs(int id);
};

// The fixed questions: kind 1 to 8, their text keys and the UI file. Kind 8
// asks before a new game replaces the one under way.
constexpr int kMessageBoxKinds = 8;
constexpr int kNewGameQuestion = 8;
struct MessageBoxKind {
    const char* messageKey;
    const char* captionKey;
    const char* uiFile;
};
// Null for a kind outside 1 to 8.
const MessageBoxKind* FindMessageBoxKind(int kind);

// The box of that kind, made but not shown: its opener registers it, gives
// it the keys and hears its answer as a dialog listener (button 1 for OK, 2
// for Cancel or Escape), so nothing waits in a nested loop. Null for a kind
// outside the table.
MessageDialog* MakeMessageBox(int kind);

// Shows the box of that kind as a modal pop-up with the keyboard focus and
// runs the application's loop until it has flown out. True only when it
// was answered with OK. A kind outside 1 to 8 shows nothing. When the
// application shuts down, or something kills the box while it waits, the
// answer is false: the caller then treats the question as not confirmed
// and, having run the loop, must check that it still exists itself (a
// LifeMark) before it touches its own members.
bool RunMessageBox(int kind);

// Held by a widget that asks a question from its own handlers: the box runs
// the application's loop, in which the widget may be killed and deleted.
// The handler keeps a Watch before it asks and reads it after.
class LifeMark {
public:
    LifeMark() = default;
    ~LifeMark() { *mAlive = false; }
    LifeMark(const LifeMark&) = delete;
    LifeMark& operator=(const LifeMark&) = delete;

    std::shared_ptr<const bool> Watch() const { return mAlive; }

private:
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

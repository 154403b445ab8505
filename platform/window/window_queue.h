// The message queue every window backend keeps: posted messages in order,
// then the quit message once none is left.
#pragma once

#include "platform/window/window.h"

#include <deque>

struct MessageQueue {
    std::deque<Message> messages;
    bool quitPending = false;
    int quitCode = 0;
};

void pushMessage(MessageQueue* queue, const Message& message);
// Whether frontMessage has something to answer.
bool messageWaiting(const MessageQueue& queue);
// Something to answer: the first message, or the quit once the queue is empty.
bool frontMessage(const MessageQueue& queue, Message* message);
// Removes what frontMessage answered; 0 when that was the quit message.
int takeFrontMessage(MessageQueue* queue);
void forgetMessagesOf(MessageQueue* queue, WindowHandle window);
void postQuit(MessageQueue* queue, int exitCode);

/*
 * Keeps posted messages in arrival order and the quit as a flag beside them, so that looking and
 * taking both prefer a message and reach the quit only when none is left.
 */
#include "platform/window/window_queue.h"

#include <algorithm>

void pushMessage(MessageQueue* queue, const Message& message) {
    queue->messages.push_back(message);
}

bool messageWaiting(const MessageQueue& queue) {
    return !queue.messages.empty() || queue.quitPending;
}

bool frontMessage(const MessageQueue& queue, Message* message) {
    if (!queue.messages.empty()) {
        *message = queue.messages.front();
        return true;
    }
    if (queue.quitPending) {
        *message = {nullptr, messageQuit, static_cast<MessageParam>(queue.quitCode), 0};
        return true;
    }
    return false;
}

int takeFrontMessage(MessageQueue* queue) {
    if (!queue->messages.empty()) {
        queue->messages.pop_front();
        return 1;
    }
    // No message was left, so the quit was the answer; clearing the flag delivers it once. An
    // entirely empty queue also returns 0, so look before taking.
    queue->quitPending = false;
    return 0;
}

void forgetMessagesOf(MessageQueue* queue, WindowHandle window) {
    std::deque<Message>& messages = queue->messages;
    // The other messages keep their order, and a pending quit stays, since it belongs to no
    // window.
    messages.erase(
        std::remove_if(messages.begin(), messages.end(),
                       [window](const Message& message) { return message.window == window; }),
        messages.end());
}

void postQuit(MessageQueue* queue, int exitCode) {
    // A second quit before the first is taken replaces its exit code.
    queue->quitPending = true;
    queue->quitCode = exitCode;
}

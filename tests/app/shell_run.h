// Runs the whole program on the scripted window layer: the test gives a
// script of messages to post and checks to make whenever the program's queue
// runs dry, and gets the exit code back.
#pragma once

#include "platform/window/window.h"
#include "tests/app/subsystem_probes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct Step {
    enum Kind { post, frames, call, yield } kind = post;
    unsigned message = 0;
    MessageParam wParam = 0;
    int count = 0;
    std::function<void()> action;
    int target = -1;
};

Step postKey(unsigned virtualKey);
Step postMessageStep(unsigned message, MessageParam wParam = 0);
Step activate(bool active = true);
Step framesRun(int count);           // lets that many frames run
Step then(std::function<void()> fn); // runs a check or a change
Step yieldOnce();                    // posts nothing: the loop runs a frame or waits

// Positions and previous positions of every body of the world, for comparing.
std::vector<float> bodySnapshot();

class ShellRun : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    void writeSettings(const std::string& text);
    void removeSettings();
    int run(std::vector<Step> script); // the exit code; -1 when the program stalls
    std::vector<std::string> logOf(const std::vector<std::string>& names) const;

  private:
    std::string folder;
    std::string previousFolder;
};

const std::string plainSettings =
    settingsWith(R"(<game name="Verlet Test"/><renderer width="800" height="600"/>)");

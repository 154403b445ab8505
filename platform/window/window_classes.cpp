#include "platform/window/window_classes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct RegisteredClass {
    WindowClass windowClass;
    std::string name; // owns the text that windowClass.name points to
};

// A vector of owning pointers, so that the name a WindowClass points to never
// moves and the entries go with the registry at exit.
std::vector<std::unique_ptr<RegisteredClass>>& registry() {
    static std::vector<std::unique_ptr<RegisteredClass>> classes;
    return classes;
}

} // namespace

bool registerWindowClass(const WindowClass& windowClass) {
    const char* name = windowClass.name ? windowClass.name : "";
    if (findWindowClass(name)) {
        return false; // the first registration of a name stays
    }
    auto entry = std::make_unique<RegisteredClass>(RegisteredClass{windowClass, name});
    entry->windowClass.name = entry->name.c_str();
    registry().push_back(std::move(entry));
    return true;
}

const WindowClass* findWindowClass(const char* name) {
    for (const auto& entry : registry()) {
        if (entry->name == (name ? name : "")) {
            return &entry->windowClass;
        }
    }
    return nullptr;
}

void forgetWindowClasses() {
    registry().clear();
}

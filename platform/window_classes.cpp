#include "platform/window_classes.h"

#include <string>
#include <vector>

namespace {

struct RegisteredClass {
    WindowClass windowClass;
    std::string name; // owns the text that windowClass.name points to
};

// A vector of pointers, so that the name a WindowClass points to never moves.
std::vector<RegisteredClass*>& registry() {
    static std::vector<RegisteredClass*> classes;
    return classes;
}

} // namespace

bool registerWindowClass(const WindowClass& windowClass) {
    const char* name = windowClass.name ? windowClass.name : "";
    if (findWindowClass(name)) {
        return false; // the first registration of a name stays
    }
    auto* entry = new RegisteredClass{windowClass, name};
    entry->windowClass.name = entry->name.c_str();
    registry().push_back(entry);
    return true;
}

const WindowClass* findWindowClass(const char* name) {
    for (const RegisteredClass* entry : registry()) {
        if (entry->name == (name ? name : "")) {
            return &entry->windowClass;
        }
    }
    return nullptr;
}

void forgetWindowClasses() {
    for (RegisteredClass* entry : registry()) {
        delete entry;
    }
    registry().clear();
}

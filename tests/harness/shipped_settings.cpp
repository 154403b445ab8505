/*
 * Reads the settings file whole and, on request, swaps its renderer size by plain text
 * replacement.
 */
#include "tests/harness/shipped_settings.h"

#include <fstream>
#include <sstream>

std::string shippedSettingsText() {
    std::ifstream in(VERLET_SHIPPED_SETTINGS, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string shippedSettingsSized(int width, int height) {
    std::string text = shippedSettingsText();
    // The match is byte for byte: other spacing, attribute order or shipped size in the file
    // leaves the text unedited.
    const std::string renderer = "<renderer width=\"1024\" height=\"768\"/>";
    const std::size_t at = text.find(renderer);
    if (at == std::string::npos) {
        return text; // the test's own checks then see the shipped size
    }
    return text.replace(at, renderer.size(),
                        "<renderer width=\"" + std::to_string(width) + "\" height=\"" +
                            std::to_string(height) + "\"/>");
}
